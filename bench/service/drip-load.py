#!/usr/bin/env python3
"""Cached quotes while the upstream drips: DRIPPERS clients each ask, again and again, for
the day chart of a symbol of their own, which the stand-in upstream answers a byte a second,
so that that many upstream requests are always in flight; meanwhile one more client asks,
one request after another, for a quote and the dashboard's batch that are already cached.
Prints the cached answers' latency and what the drippers were answered.
Usage: drip-load.py PORT DRIPPERS SECONDS BATCH_PATH"""
import http.client
import statistics
import sys
import threading
import time
from collections import Counter

port = int(sys.argv[1])
drippers = int(sys.argv[2])
seconds = float(sys.argv[3])
batch_path = sys.argv[4]
quote_path = "/api/quote/%5EGSPC"


def get(conn, path):
    conn.request("GET", path)
    answer = conn.getresponse()
    answer.read()
    return answer.status


def connect():
    return http.client.HTTPConnection("127.0.0.1", port, timeout=120)


# Warm the cache: the quote and the batch's quotes, then check they are served.
warm = connect()
for path in (quote_path, batch_path):
    if get(warm, path) != 200:
        raise SystemExit(f"drip-load: {path} was not answered 200")

stop = threading.Event()
drip_answers = Counter()
drip_seconds = []
drip_lock = threading.Lock()


def drip(n):
    path = f"/api/quote/DRIP{n}/chart?range=1d"
    while not stop.is_set():
        started = time.perf_counter()
        try:
            status = get(connect(), path)
        except OSError:
            status = "no answer"
        with drip_lock:
            drip_answers[status] += 1
            drip_seconds.append(time.perf_counter() - started)


threads = [threading.Thread(target=drip, args=(n,), daemon=True) for n in range(drippers)]
for thread in threads:
    thread.start()
time.sleep(1)  # every dripper's request has reached the upstream

conn = connect()
times = []
statuses = Counter()
end = time.perf_counter() + seconds
n = 0
while time.perf_counter() < end:
    path = quote_path if n % 2 == 0 else batch_path
    n += 1
    started = time.perf_counter()
    try:
        statuses[get(conn, path)] += 1
    except OSError:
        statuses["no answer"] += 1
        conn = connect()
    times.append((time.perf_counter() - started) * 1000)
stop.set()

times.sort()
p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
with drip_lock:
    answers = ", ".join(f"{count} × {status}" for status, count in sorted(drip_answers.items(), key=str))
    longest = max(drip_seconds) if drip_seconds else 0
print(f"{drippers} dripping: cached quote and batch p50 {statistics.median(times):.1f} ms, "
      f"p99 {p99:.1f} ms, max {times[-1]:.1f} ms ({len(times)} answers, "
      f"{sum(c for s, c in statuses.items() if s != 200)} not 200); "
      f"drippers answered {answers or 'nothing yet'}, longest {longest:.1f} s")
sys.stdout.flush()
