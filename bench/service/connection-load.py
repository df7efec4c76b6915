#!/usr/bin/env python3
"""Holds many idle and slow-header connections open against a running service and measures
how long a new client waits for an answer, beside the same on the idle server, and the
service's resident memory. Usage: connection-load.py PORT PID [IDLE] [SLOW]"""
import socket
import statistics
import sys
import time

port, pid = int(sys.argv[1]), int(sys.argv[2])
idle_count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
slow_count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
probe_request = b"GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


def resident_mib():
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return -1


def read_answer(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def probe_ms(samples=50):
    """Median and worst milliseconds from connect to the end of an answer's head."""
    times = []
    for _ in range(samples):
        start = time.perf_counter()
        with socket.create_connection(("127.0.0.1", port)) as sock:
            sock.sendall(probe_request)
            if not read_answer(sock).startswith(b"HTTP/1.1 200"):
                raise SystemExit("probe: no 200 answer")
        times.append((time.perf_counter() - start) * 1000)
        time.sleep(0.01)
    return statistics.median(times), max(times)


baseline = probe_ms()
memory_idle_server = resident_mib()

# Idle: each connection is used once, then held open as a kept-alive connection.
idle = []
for _ in range(idle_count):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(b"GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    idle.append(sock)
for sock in idle:
    read_answer(sock)

# Slow: a request line, then one header line every 2 s, never the end of the head.
slow = []
for _ in range(slow_count):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(b"GET /api/quote/AAPL HTTP/1.1\r\n")
    slow.append(sock)

loaded = []
for _ in range(3):
    for sock in slow:
        sock.sendall(b"X-Slow: 1\r\n")
    loaded.append(probe_ms(20))
    time.sleep(1)
memory_loaded = resident_mib()
median_loaded = statistics.median(m for m, _ in loaded)
worst_loaded = max(w for _, w in loaded)

print(f"new client, idle server: median {baseline[0]:.2f} ms, worst {baseline[1]:.2f} ms")
print(f"new client, {len(idle)} idle + {len(slow)} slow-header connections open: "
      f"median {median_loaded:.2f} ms, worst {worst_loaded:.2f} ms")
print(f"service memory: {memory_idle_server:.1f} MiB idle, {memory_loaded:.1f} MiB with them open")
for sock in idle + slow:
    sock.close()
