#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Serves a folder on 127.0.0.1 for the browser tests, as a static host would:
.wasm as application/wasm, the manifest as application/manifest+json. Takes a
free port and prints it as its first line. Usage: serve.py DIR"""

import http.server
import sys
from functools import partial


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".css": "text/css",
        ".html": "text/html; charset=utf-8",
        ".png": "image/png",
        "": "text/plain; charset=utf-8",
    }

    def log_message(self, format, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), partial(Handler, directory=sys.argv[1]))
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
