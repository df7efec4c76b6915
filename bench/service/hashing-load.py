#!/usr/bin/env python3
"""Password hashing beside writes: many clients sign in (or register) as fast as they can
while one more client adds watchlist items one after another; prints the adds' latency
with and without that load, and what the hashing clients were answered.
Each hashing client sends from its own loopback address (127.0.0.0/8 is all loopback), as
separate people would, so no per-address limit hides the load; a registering client takes a
fresh address for every account.
Usage: hashing-load.py PORT signin|register [CLIENTS] [SECONDS]"""
import http.client
import json
import statistics
import sys
import threading
import time
from collections import Counter

port = int(sys.argv[1])
mode = sys.argv[2]
clients = int(sys.argv[3]) if len(sys.argv) > 3 else 64
seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10
password = "bench password"


def address(group, n):
    return f"127.{group}.{n // 250}.{n % 250 + 1}"


def post(conn, path, body, token=None):
    headers = {"content-type": "application/json"}
    if token:
        headers["authorization"] = "Bearer " + token
    conn.request("POST", path, json.dumps(body), headers)
    answer = conn.getresponse()
    return answer.status, answer.read()


def connect(source):
    return http.client.HTTPConnection("127.0.0.1", port, timeout=60, source_address=(source, 0))


def register(email, source):
    status, body = post(connect(source), "/api/register", {"email": email, "password": password})
    if status != 201:
        raise SystemExit(f"hashing-load: registering {email} answered {status} {body[:200]!r}")
    return json.loads(body)["token"]


probe_token = register("probe@example.com", address(10, 0))
if mode == "signin":
    for i in range(clients):
        register(f"user{i}@example.com", address(11, i))


def probe(duration, pause=0.01):
    """Milliseconds of each watchlist add, sent one at a time on one kept-alive connection."""
    conn = connect(address(10, 1))
    times = []
    n = 0
    end = time.perf_counter() + duration
    while time.perf_counter() < end:
        n += 1
        start = time.perf_counter()
        status, _ = post(conn, "/api/watchlist/items", {"symbol": f"S{n % 400}"}, probe_token)
        times.append((time.perf_counter() - start) * 1000)
        if status != 200:
            raise SystemExit(f"hashing-load: watchlist add answered {status}")
        time.sleep(pause)
    return times


def summary(times):
    times = sorted(times)
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
    return f"p50 {statistics.median(times):8.1f} ms  p99 {p99:8.1f} ms  max {times[-1]:8.1f} ms  ({len(times)} adds)"


idle = probe(min(3.0, seconds))
print(f"{'watchlist add, idle':44} {summary(idle)}")

stop = threading.Event()
answers = Counter()
lock = threading.Lock()
hash_times = []


def hashing_client(i):
    conn = None
    n = 0
    while not stop.is_set():
        n += 1
        if mode == "signin":
            source = address(12, i)
            body = {"email": f"user{i}@example.com", "password": password}
            path = "/api/auth/token"
        else:
            source = address(20 + i % 200, n % 60000)
            body = {"email": f"new{i}-{n}@example.com", "password": password}
            path = "/api/register"
            conn = None
        if conn is None:
            conn = connect(source)
        start = time.perf_counter()
        try:
            status, _ = post(conn, path, body)
        except OSError:
            status = "error"
            conn = None
        with lock:
            answers[status] += 1
            hash_times.append((time.perf_counter() - start) * 1000)


threads = [threading.Thread(target=hashing_client, args=(i,), daemon=True) for i in range(clients)]
for thread in threads:
    thread.start()
time.sleep(0.5)
loaded = probe(seconds)
stop.set()
for thread in threads:
    thread.join(timeout=70)
what = "signing in" if mode == "signin" else "registering"
print(f"{'watchlist add, ' + str(clients) + ' clients ' + what:44} {summary(loaded)}")
total = sum(answers.values())
print(f"{'  their answers':44} " + ", ".join(f"{n} x {s}" for s, n in sorted(answers.items(), key=str))
      + f"  ({total / (seconds + 0.5):.0f}/s, p50 {statistics.median(hash_times):.0f} ms)")
