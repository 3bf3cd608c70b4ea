# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT

# Serves the web benchmark's pages on 127.0.0.1: /br/NAME/... and /gz/NAME/...
# send the files of folder NAME compressed ahead (FILE.br, FILE.gz beside
# each), /raw/NAME/... as they are; application/wasm for WebAssembly, and
# one hour of browser caching for every file.
# Usage: python3 bench/web_server.py ROOT PORT
import functools
import http.server
import os
import sys

types = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html",
         ".css": "text/css", ".png": "image/png", ".webmanifest": "application/manifest+json"}


class Handler(http.server.BaseHTTPRequestHandler):
    def __init__(self, root, *args, **kwargs):
        self.root = root
        super().__init__(*args, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("?")[0].split("/")
        if len(parts) < 3 or parts[1] not in ("br", "gz", "raw") or ".." in parts:
            self.send_error(404)
            return
        encoding, rest = parts[1], parts[2:]
        if rest[-1] == "":
            rest[-1] = "index.html"
        path = os.path.join(self.root, *rest)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        sent = path if encoding == "raw" else f"{path}.{encoding}"
        with open(sent, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", types.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding != "raw":
            self.send_header("Content-Encoding", "br" if encoding == "br" else "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "max-age=3600")
        self.end_headers()
        self.wfile.write(body)


root, port = sys.argv[1], int(sys.argv[2])
http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, root)).serve_forever()
