#!/usr/bin/env python3
"""Serves the web build (build-web/) on 127.0.0.1 and prints its address. Usage: serve-web.py [folder] [port]

The page needs no special headers (one thread, no shared memory); the server sends the wasm type, keeps the
browser from caching an older build, and compresses what it sends as a real host does: brotli where Python
has the brotli module and the browser takes it, else gzip. Each file is compressed once per version."""
import functools
import gzip
import http.server
import os
import sys
import threading

try:
    import brotli
except ImportError:
    brotli = None

COMPRESSED = (".html", ".js", ".wasm", ".data", ".css", ".json")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".data": "application/octet-stream", ".js": "text/javascript"}
    # (path, encoding) -> (modification time, size, compressed bytes)
    cache = {}
    lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass

    def encoding(self):
        taken = [part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")]
        if brotli and "br" in taken:
            return "br"
        return "gzip" if "gzip" in taken else None

    def compressed(self, path, encoding):
        status = os.stat(path)
        key = (path, encoding)
        with self.lock:
            held = self.cache.get(key)
            if held and held[:2] == (status.st_mtime_ns, status.st_size):
                return held[2]
            with open(path, "rb") as f:
                data = f.read()
            data = brotli.compress(data, quality=5) if encoding == "br" else gzip.compress(data, 6)
            self.cache[key] = (status.st_mtime_ns, status.st_size, data)
            return data

    def send_head(self):
        path = self.translate_path(self.path)
        encoding = self.encoding()
        if not (encoding and os.path.isfile(path) and path.endswith(COMPRESSED)):
            return super().send_head()
        data = self.compressed(path, encoding)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        self.body = data
        return None

    def do_GET(self):
        self.body = None
        super().do_GET()
        if self.body is not None:
            self.wfile.write(self.body)

    def do_HEAD(self):
        self.body = None
        super().do_HEAD()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"KAZ PI: http://127.0.0.1:{server.server_address[1]}/kazpi.html (CTRL+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
