#!/usr/bin/python3
# A small HTTP server for the client tests, on 127.0.0.1 at a port the system
# picks; it prints "PORT <n>" on its first line. Each path writes its answer
# byte by byte as the test needs it (header names in the case the test asks
# for, lengths announced or not), so the tests see exactly what a server
# sends. It ends when its standard input closes or after a minute.
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def raw(self, status, headers, body=b"", send_body=True):
        out = ("HTTP/1.1 %s\r\n" % status).encode()
        for line in headers:
            out += line.encode() + b"\r\n"
        out += b"Connection: close\r\n\r\n"
        if send_body:
            out += body
        self.wfile.write(out)
        self.wfile.flush()
        self.close_connection = True

    def request_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def answer(self, method):
        path = self.path.split("?")[0]
        body = self.request_body()
        if path == "/len-caps":
            self.raw("200 OK", ["Content-Length: 5"], b"hello")
        elif path == "/len-lower":
            self.raw("200 OK", ["content-length: 5"], b"hello")
        elif path == "/len-lower-nospace":
            self.raw("200 OK", ["content-length:5"], b"hello")
        elif path == "/no-length":
            # No length announced: the body ends with the connection.
            self.raw("200 OK", [], b"hello")
        elif path == "/joined":
            self.raw("200 OK", ["X-Twice: first", "X-Twice:  second ", "X-Empty:", "Content-Length: 2"], b"ok")
        elif path == "/head":
            # What a HEAD answer looks like: the length of the body a GET
            # would get, and no body.
            self.raw("200 OK", ["content-length: 11"], b"eleven char", send_body=(method != "HEAD"))
        elif path == "/echo":
            info = {
                "method": method,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.hex(),
            }
            out = json.dumps(info).encode()
            self.raw("200 OK", ["Content-Type: application/json", "Content-Length: %d" % len(out)], out)
        elif path == "/set-cookie":
            self.raw("200 OK", ["Set-Cookie: flavour=oat; Path=/", "Content-Length: 2"], b"ok")
        elif path == "/empty":
            self.raw("200 OK", ["Content-Length: 0"], b"")
        elif path == "/status":
            code = int(self.path.split("?")[1]) if "?" in self.path else 500
            self.raw("%d Status" % code, ["Content-Length: 4"], b"oops")
        elif path == "/xml":
            doc = b'<?xml version="1.0"?><a x="1"><b>t</b><c/><b/>tail</a>'
            self.raw("200 OK", ["Content-Type: text/xml", "Content-Length: %d" % len(doc)], doc)
        elif path == "/redirect":
            self.raw("302 Found", ["Location: /no-length", "content-length: 3"], b"abc")
        elif path == "/lying-length":
            # Announces more than it sends, then closes.
            self.raw("200 OK", ["content-length: 1000"], b"short")
        elif path == "/slow":
            # Headers at once, then a byte every 0.2 s for 20 s.
            self.wfile.write(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
            self.wfile.flush()
            try:
                for _ in range(100):
                    time.sleep(0.2)
                    self.wfile.write(b".")
                    self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True
        else:
            self.raw("404 Not Found", ["Content-Length: 7"], b"missing")

    def do_GET(self):
        self.answer("GET")

    def do_HEAD(self):
        self.answer("HEAD")

    def do_POST(self):
        self.answer("POST")

    def do_PUT(self):
        self.answer("PUT")

    def do_DELETE(self):
        self.answer("DELETE")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Ends when the test closes our standard input (or dies), however long
    # its tests take on a busy machine; the hour is only a guard.
    deadline = time.time() + 3600
    watcher = threading.Thread(target=lambda: sys.stdin.read(), daemon=True)
    watcher.start()
    while watcher.is_alive() and time.time() < deadline:
        watcher.join(0.2)
    server.shutdown()


main()
