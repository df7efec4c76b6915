#!/usr/bin/env python3
"""A loopback stand-in for the provider's news search and the publishers behind it, for
run-article-bench: /v1/finance/search lists newsCount items, each linking to /pages/N, a
story of about PAGE_BYTES (default 1.9 MiB) that differs from page to page.
Usage: article-fixture-publisher.py PORT"""
import json
import os
import sys
from http.server import ThreadingHTTPServer, BaseHTTPRequestHandler
from urllib.parse import urlparse, parse_qs

PORT = int(sys.argv[1])
PAGE_BYTES = int(os.environ.get("PAGE_BYTES", str(1900 * 1024)))


def page(number):
    paragraphs = []
    size = 0
    i = 0
    while size < PAGE_BYTES:
        text = (f"<p>Story {number}, paragraph {i}: markets moved on news of the day, "
                f"and <a href=\"https://example.com/{number}/{i}\">analysts</a> "
                f"<em>weighed in</em> at length.</p>\n")
        paragraphs.append(text)
        size += len(text)
        i += 1
    return ("<html><head><title>Story</title><script>var x = 1;</script></head><body>"
            "<nav><a href=\"/\">Home</a></nav><article>" + "".join(paragraphs) +
            "</article></body></html>").encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, body, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urlparse(self.path)
        if url.path == "/v1/finance/search":
            count = int(parse_qs(url.query).get("newsCount", ["10"])[0])
            news = [{"uuid": f"bench-{n}", "title": f"Story {n}", "publisher": "Bench Wire",
                     "link": f"http://127.0.0.1:{PORT}/pages/{n}",
                     "providerPublishTime": 1797433000 - n} for n in range(count)]
            self.reply(json.dumps({"quotes": [], "news": news}).encode(), "application/json")
        elif url.path.startswith("/pages/"):
            self.reply(page(int(url.path[len("/pages/"):])), "text/html; charset=utf-8")
        else:
            self.send_error(404)


ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
