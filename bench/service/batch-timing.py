#!/usr/bin/env python3
"""Times holding batches against a running service: the median and worst of a few batches of
each size, from sending the request to the end of its answer.
Usage: batch-timing.py PORT TOKEN [ROUNDS]"""
import http.client
import json
import statistics
import sys
import time

port, token = int(sys.argv[1]), sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5

for size in (1000, 10000):
    rows = [{"symbol": f"B{i % 500}", "shares": 1 + i % 7, "costBasis": 12.5,
             "purchasedAt": "2024-05-01T00:00:00.000Z", "notes": "batch"} for i in range(size)]
    body = json.dumps({"holdings": rows})
    times = []
    for _ in range(rounds):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        start = time.perf_counter()
        conn.request("POST", "/api/portfolio/holdings/batch", body,
                     {"content-type": "application/json", "authorization": "Bearer " + token})
        answer = conn.getresponse()
        answer.read()
        times.append((time.perf_counter() - start) * 1000)
        if answer.status != 201:
            raise SystemExit(f"batch-timing: a batch of {size} answered {answer.status}")
    print(f"{'holding batch of ' + str(size) + f' ({len(body) // 1024} KiB)':34} "
          f"median {statistics.median(times):8.1f} ms  max {max(times):8.1f} ms  ({rounds} batches)")
