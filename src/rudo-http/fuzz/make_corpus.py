#!/usr/bin/python3
"""Writes the seed corpus of the endpoint's fuzz target into corpus/endpoint/
beside this script: raw request bytes as a client sends them over one
connection, to the routes of the target's listener script and to the files
of its scratch document root (index.html, a.txt, sub/b.json): requests with
and without headers and queries, bodies by length and chunked, pipelined
requests on a kept-alive connection, HTTP/1.0, HEAD and OPTIONS, ranges,
a path that climbs out of the root, an answer without a content type, a
long protocol version that the library refuses with a report to its log
callback, and the requests the endpoint refuses itself (an encoded NUL in
the path, an absolute request line, a body too long).

Regression inputs found by fuzzing (crash-*, leak-*, timeout-*) are kept
in the same folder."""
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "endpoint")
os.makedirs(out, exist_ok=True)


def request(method, target, headers=(), body=b"", version="HTTP/1.1"):
    head = "%s %s %s\r\n" % (method, target, version)
    head += "".join("%s: %s\r\n" % h for h in headers)
    return head.encode() + b"\r\n" + body


def chunked(parts, trailer=""):
    data = b"".join(b"%x\r\n%s\r\n" % (len(p), p) for p in parts)
    return data + b"0\r\n" + trailer.encode() + b"\r\n"


HOST = ("Host", "127.0.0.1")
save = b'{"slot":1,"score":42}'

seeds = {
    "get_root": request("GET", "/", [HOST]),
    "get_status": request("GET", "/status", [HOST, ("Accept", "application/json")]),
    "get_echo_headers": request("GET", "/echo?x=1&y=two", [HOST, ("User-Agent", "seed"), ("Cookie", "a=b; c=d"),
                                                           ("X-Forwarded-For", "10.0.0.1"), ("Origin", "null")]),
    "get_code": request("GET", "/code?404", [HOST]),
    "get_code_negative": request("GET", "/code?-1", [HOST]),
    "get_type": request("GET", "/type", [HOST, ("Accept", "text/html; charset=utf-8")]),
    "get_type_none": request("GET", "/type", [HOST]),
    "get_size": request("GET", "/size?1000", [HOST]),
    "get_raise": request("GET", "/raise", [HOST]),
    "get_none_file": request("GET", "/none", [HOST]),
    "get_empty": request("GET", "/empty", [HOST]),
    "get_file": request("GET", "/a.txt", [HOST, ("If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT")]),
    "get_range": request("GET", "/index.html", [HOST, ("Range", "bytes=2-9")]),
    "get_folder": request("GET", "/sub/", [HOST]),
    "get_outside": request("GET", "/../secret.txt", [HOST]),
    "head_root": request("HEAD", "/", [HOST]),
    "options_any": request("OPTIONS", "*", [HOST]),
    "get_nul_path": request("GET", "/a.txt%00.html", [HOST]),
    "get_absolute": request("GET", "http://127.0.0.1/a.txt", [HOST]),
    "post_too_long": request("POST", "/api/save", [HOST, ("Content-Length", "18446744073709551616")]),
    "get_http10": request("GET", "/status", version="HTTP/1.0"),
    "get_long_version": request("GET", "/type", [HOST], version="HTTP/" + "r" * 90),
    "post_length": request("POST", "/api/save", [HOST, ("Content-Type", "application/json"),
                                                 ("Content-Length", str(len(save)))], save),
    "post_chunked": request("POST", "/api/save", [HOST, ("Content-Type", "application/json"),
                                                  ("Transfer-Encoding", "chunked"), ("Trailer", "X-Sum")],
                            chunked([save[:7], save[7:]], "X-Sum: 1\r\n")),
    "put_expect": request("PUT", "/api/save", [HOST, ("Expect", "100-continue"), ("Content-Length", "2")], b"{}"),
    "pipelined": request("GET", "/status", [HOST, ("Connection", "keep-alive")])
                 + request("POST", "/echo?p", [HOST, ("Content-Length", "3")], b"abc")
                 + request("GET", "/a.txt", [HOST, ("Connection", "close")]),
}

for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
