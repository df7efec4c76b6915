#!/usr/bin/env python3
"""Holds idle kept-alive connections open against a running service with its default caps, as
a client bent on taking every slot would, and measures how long a new client from another
address waits for an answer. First from one address (the per-address cap admits only its
share), then spread over enough addresses to fill the global cap (the idle ones make room).
Usage: idle-takeover.py PORT [CONNECTIONS] [ADDRESSES]"""
import socket
import statistics
import sys
import time

port = int(sys.argv[1])
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
addresses = int(sys.argv[3]) if len(sys.argv) > 3 else 40
ping = b"GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"


def answered(sock):
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = sock.recv(65536)
            if not chunk:
                return False
            data += chunk
    except OSError:
        return False
    return data.startswith(b"HTTP/1.1 200")


def hold(sources):
    """count connections, dealt over the source addresses, each used once; yields those served."""
    held = []
    for i in range(count):
        sock = socket.socket()
        sock.settimeout(2)
        sock.bind((sources[i % len(sources)], 0))
        try:
            sock.connect(("127.0.0.1", port))
            sock.sendall(ping)
        except OSError:
            sock.close()
            continue
        held.append(sock)
    return [sock for sock in held if answered(sock) or sock.close()]


def probe(samples=20):
    """Median and worst milliseconds of a new client's answer, and how many got none."""
    times, refused = [], 0
    for _ in range(samples):
        start = time.perf_counter()
        with socket.socket() as sock:
            sock.settimeout(5)
            sock.bind(("127.0.2.1", 0))
            sock.connect(("127.0.0.1", port))
            sock.sendall(ping.replace(b"\r\n\r\n", b"\r\nConnection: close\r\n\r\n"))
            if answered(sock):
                times.append((time.perf_counter() - start) * 1000)
            else:
                refused += 1
    if not times:
        return f"no answer to any of {samples}"
    return (f"median {statistics.median(times):.2f} ms, worst {max(times):.2f} ms, "
            f"{refused} of {samples} unanswered")


one = hold(["127.0.1.1"])
print(f"{count} idle connections from one address: {len(one)} admitted; new client: {probe()}")
for sock in one:
    sock.close()
time.sleep(1)
many = hold([f"127.0.1.{i + 1}" for i in range(addresses)])
print(f"{count} idle connections from {addresses} addresses: {len(many)} admitted; "
      f"new client: {probe()}")
for sock in many:
    sock.close()
