#!/usr/bin/env python3
"""Serves the web build (build-web/) on 127.0.0.1 and prints its address. Usage: serve-web.py [folder] [port]

The page needs no special headers (one thread, no shared memory); the server sends the wasm type, keeps the
browser from caching an older build, and compresses what it sends as a real host does: brotli where Python
has the brotli module and the browser takes it, else gzip. Each file is compressed once per version; the
first answer of a version streams its gzip as it is made, as a host that compresses on the fly does, so the
first bytes leave at once."""
import functools
import gzip
import http.server
import os
import sys
import threading
import zlib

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
    BLOCK = 1 << 18  # bytes read and compressed at a time while streaming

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

    def held(self, path, encoding):
        """The compressed bytes of this version of the file, or None when not yet made."""
        status = os.stat(path)
        with self.lock:
            held = self.cache.get((path, encoding))
        return held[2] if held and held[:2] == (status.st_mtime_ns, status.st_size) else None

    def keep(self, path, encoding, status, data):
        with self.lock:
            self.cache[(path, encoding)] = (status.st_mtime_ns, status.st_size, data)

    def stream(self, path, encoding, write):
        """Compresses the file to write() piece by piece (brotli at once), then keeps the whole."""
        status = os.stat(path)
        with open(path, "rb") as f:
            if encoding == "br":
                pieces = [brotli.compress(f.read(), quality=5)]
                write(pieces[0])
            else:
                pieces = []
                coder = zlib.compressobj(6, zlib.DEFLATED, 31)
                while True:
                    block = f.read(self.BLOCK)
                    piece = coder.compress(block) if block else coder.flush()
                    if piece:
                        pieces.append(piece)
                        write(piece)
                    if not block:
                        break
        self.keep(path, encoding, status, b"".join(pieces))

    def send_head(self):
        path = self.translate_path(self.path)
        encoding = self.encoding()
        if not (encoding and os.path.isfile(path) and path.endswith(COMPRESSED)):
            return super().send_head()
        data = self.held(path, encoding)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        # A first answer streams: its end is the connection's.
        if data is None:
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        self.body = (path, encoding, data)
        return None

    def do_GET(self):
        self.body = None
        super().do_GET()
        if self.body is None:
            return
        path, encoding, data = self.body
        if data is None:
            self.stream(path, encoding, self.wfile.write)
        else:
            self.wfile.write(data)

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
