#!/usr/bin/env python3
"""A loopback stand-in for the live market's upstream, for the live-mode benchmarks: the
consent host's cookie, the crumb and the quote endpoint, each answer after UPSTREAM_MS
milliseconds, with quotes of a market in QUOTE_STATE (REGULAR unless told). The chart
endpoint drips: a 200 whose body is one space every DRIP_MS milliseconds (1000) until the
client leaves. GET /__requests answers how many quote requests it has served.
Usage: live-fixture-upstream.py PORT"""
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

DELAY = int(os.environ.get("UPSTREAM_MS", "50")) / 1000
DRIP = int(os.environ.get("DRIP_MS", "1000")) / 1000
STATE = os.environ.get("QUOTE_STATE", "REGULAR")
COOKIE = "A3=bench-session"
CRUMB = "benchCrumb"
lock = threading.Lock()
quote_requests = 0


def quote(symbol):
    price = 10 + sum(ord(ch) % 17 for ch in symbol)
    return {"symbol": symbol, "shortName": symbol + " bench", "quoteType": "INDEX",
            "exchange": "FIX", "currency": "USD", "marketState": STATE,
            "regularMarketPrice": price, "regularMarketChange": 0.5,
            "regularMarketChangePercent": 0.25, "regularMarketTime": int(time.time()),
            "regularMarketPreviousClose": price - 0.5, "fiftyTwoWeekLow": price * 0.8,
            "fiftyTwoWeekHigh": price * 1.2}


class Upstream(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json", headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def drip(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        try:
            while True:
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(DRIP)
        except OSError:
            self.close_connection = True

    def do_GET(self):
        global quote_requests
        url = urlparse(self.path)
        query = parse_qs(url.query)
        if url.path == "/__requests":
            with lock:
                return self.reply(200, str(quote_requests), "text/plain")
        if url.path.startswith("/v8/finance/chart/"):
            return self.drip()
        time.sleep(DELAY)
        if url.path == "/consent/":
            return self.reply(404, "<html></html>", "text/html", [("Set-Cookie", COOKIE + "; Path=/")])
        if url.path == "/v1/test/getcrumb":
            return self.reply(200, CRUMB, "text/plain")
        if url.path == "/v7/finance/quote":
            with lock:
                quote_requests += 1
            if query.get("crumb") != [CRUMB] or COOKIE not in self.headers.get("Cookie", ""):
                return self.reply(401, '{"finance":{"error":{"code":"Unauthorized"}}}')
            symbols = query.get("symbols", [""])[0].split(",")
            result = [quote(s) for s in symbols if s]
            return self.reply(200, json.dumps({"quoteResponse": {"result": result, "error": None}}))
        self.reply(404, '{"error":"not here"}')


if __name__ == "__main__":
    server = ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Upstream)
    server.daemon_threads = True
    server.serve_forever()
