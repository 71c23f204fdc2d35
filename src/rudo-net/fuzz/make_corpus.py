#!/usr/bin/python3
"""Writes the seed corpus of the packet fuzz target into corpus/packet/
beside this script: packets in the network layer's bit-packed wire format,
written by a bit writer of this script's own (bits most significant first,
multi-byte values as little-endian bytes, blocks aligned to a byte): a
connect, a password, an accepted identity, remote procedure calls with every
argument kind, several messages in one packet.

Also corpus/discovery/: LAN discovery datagrams behind the discovery
target's first byte (bit 0: to the server action, else the client action;
bit 1: no key, else the key "lan-game"): requests and answers that carry
the key, others that do not, cut short or too long.
Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "packet")
os.makedirs(out, exist_ok=True)


class Bits:
    def __init__(self):
        self.bits = []

    def bit(self, b):
        self.bits.append(1 if b else 0)

    def raw(self, data):
        for byte in data:
            for i in range(7, -1, -1):
                self.bits.append((byte >> i) & 1)

    def value(self, fmt, v):
        self.raw(struct.pack("<" + fmt, v))

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def block(self, data):
        self.value("H", len(data))
        self.align()
        self.raw(data)

    def peer(self, ident=None, address=None):
        self.bit(ident is not None or address is not None)
        if ident is not None:
            self.bit(1)
            self.value("I", ident)
        elif address is not None:
            self.bit(0)
            self.value("I", address)
            self.value("H", 1234)

    def bytes(self):
        self.align()
        return bytes(int("".join(map(str, self.bits[i:i + 8])), 2) for i in range(0, len(self.bits), 8))


def message(stream, kind, payload=None):
    stream.bit(1)
    stream.value("B", kind)
    if payload is None:
        stream.bit(0)
    else:
        stream.bit(1)
        stream.block(payload)


def rpc(args):
    p = Bits()
    p.peer(ident=2)
    p.peer(address=0x7F000001)
    p.value("H", 3)
    p.value("B", len(args))
    for tag, v in args:
        p.value("B", tag)
        if tag == 1:
            p.bit(v)
        elif tag == 2:
            p.value("i", v)
        elif tag == 3:
            p.value("f", v)
        elif tag == 4:
            p.block(v)
        elif tag == 5:
            p.peer(ident=v)
    return p.bytes()


def identity(ident):
    p = Bits()
    p.value("I", ident)
    p.value("I", 0x7F000001)
    p.value("H", 4321)
    return p.bytes()


def password(text):
    p = Bits()
    p.block(text)
    return p.bytes()


packets = {}
s = Bits(); message(s, 5); packets["connect"] = s.bytes()
s = Bits(); message(s, 7, password(b"secret")); packets["password"] = s.bytes()
s = Bits(); message(s, 9, identity(7)); packets["accepted"] = s.bytes()
s = Bits(); message(s, 1, rpc([(0, None), (1, True), (2, -5), (3, 1.5), (4, b"hello"), (5, 9)]))
packets["rpc-all-args"] = s.bytes()
s = Bits()
message(s, 13, identity(3)); message(s, 1, rpc([(4, b"x" * 40)])); message(s, 12); message(s, 14, identity(3))
packets["several"] = s.bytes()
for name, data in packets.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)

# LAN discovery: the request byte "3" and the key.
out = os.path.join(here, "corpus", "discovery")
os.makedirs(out, exist_ok=True)
datagrams = {
    "request": bytes([1]) + b"3lan-game",
    "request-long": bytes([1]) + b"3lan-game!",
    "request-nokey": bytes([3]) + b"3",
    "answer": bytes([0]) + b"3lan-game",
    "answer-other": bytes([0]) + b"3other-game",
    "answer-cut": bytes([0]) + b"3lan",
    "empty": bytes([1]),
    "large": bytes([0]) + b"3lan-game" + bytes(1100),
}
for name, data in datagrams.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
