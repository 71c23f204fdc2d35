#!/usr/bin/python3
"""The other end of LAN discovery, on plain Python sockets, 127.0.0.1 only.

    discovery_peer.py answer PORT KEY READY
                                        (READY: a file made once listening)
                                        wait for one request on PORT, then
                                        answer it with a wrong key, a wrong
                                        first byte, the right bytes, the right
                                        bytes and more, and the right bytes
                                        from a second socket
    discovery_peer.py ask PORT KEY      send requests to a server on PORT:
                                        the right one, a wrong key, a wrong
                                        first byte, a longer one; report which
                                        were answered

The last line of output is JSON.
"""
import json
import socket
import sys
import time


def answer(port, key, ready):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", port))
    s.settimeout(10)
    open(ready, "w").close()
    request, sender = s.recvfrom(2048)
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    replies = [
        (s, b"3" + b"x" * len(key)),           # the wrong key
        (s, b"4" + key),                        # the wrong first byte
        (s, b"3" + key),                        # right
        (s, b"3" + key + b"-and-more"),         # right, with more after it
        (other, b"3" + key),                    # right, from another port
        (s, b"3" + key[:-1]),                   # too short
    ]
    for sock, data in replies:
        sock.sendto(data, sender)
        time.sleep(0.05)
    return {"request": request.hex(), "port": s.getsockname()[1], "other": other.getsockname()[1]}


def ask(port, key):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    s.settimeout(0.6)
    probes = {
        "right": b"3" + key,
        "wrong_key": b"3" + b"y" * len(key),
        "wrong_byte": b"X" + key,
        "longer": b"3" + key + b"!",
        "right_again": b"3" + key,
    }
    answered = {}
    for name, data in probes.items():
        s.sendto(data, ("127.0.0.1", port))
        try:
            reply, source = s.recvfrom(2048)
            answered[name] = reply == data and source == ("127.0.0.1", port)
        except socket.timeout:
            answered[name] = False
    return answered


def main():
    mode, port, key = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
    result = answer(port, key, sys.argv[4]) if mode == "answer" else ask(port, key)
    print(json.dumps(result, sort_keys=True), flush=True)


if __name__ == "__main__":
    main()
