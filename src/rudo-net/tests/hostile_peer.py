#!/usr/bin/python3
"""A hostile client of the network layer, on python3-enet (an ENet binding
that is not ours). It speaks the wire format from its own encoder below and
prints what it saw as JSON on its last line.

    hostile_peer.py SCENARIO PORT [ARGS...]

Scenarios:
  password   PORT PASSWORD      a wrong password again and again on one
                                connection, then the right one on it
  goodpass   PORT PASSWORD      the right password: the order of the answers
  spoof      PORT VICTIM_ID VICTIM_PORT
                                RPC calls that claim another sender (by id, by
                                address), unknown targets and references by
                                address, then one honest call and one forward
  flood      PORT COUNT         COUNT connections at once, then all gone
  malformed  PORT               truncated, lying, garbage and oversized
                                packets, then one honest call
"""
import json
import random
import sys
import time

import enet
import faulthandler

faulthandler.enable()


class Bits:
    """The wire format's bit writer: most significant bit first, values as
    little-endian bytes, strings and payloads aligned."""

    def __init__(self):
        self.bits = []

    def bit(self, b):
        self.bits.append(1 if b else 0)

    def uint(self, value, width):
        for byte in (value & ((1 << width) - 1)).to_bytes(width // 8, "little"):
            for i in range(7, -1, -1):
                self.bits.append((byte >> i) & 1)

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def raw(self, data):
        self.align()
        for byte in data:
            self.uint(byte, 8)

    def string(self, data):
        self.uint(len(data), 16)
        self.raw(data)

    def peer_id(self, pid):
        self.bit(1)
        self.bit(1)
        self.uint(pid, 32)

    def peer_addr(self, dotted, port):
        self.bit(1)
        self.bit(0)
        self.raw(bytes(int(x) for x in dotted.split(".")))  # already aligned or not: the field is 32 bits
        self.uint(port, 16)

    def no_peer(self):
        self.bit(0)

    def tobytes(self):
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            chunk = self.bits[i:i + 8] + [0] * (8 - len(self.bits[i:i + 8]))
            out.append(int("".join(map(str, chunk)), 2))
        return bytes(out)


def peer_addr_bits(w, dotted, port):
    # A reference by address: present 1, by-id 0, then 32 bits of address
    # (dotted order) and 16 of port, unaligned.
    w.bit(1)
    w.bit(0)
    for x in dotted.split("."):
        w.uint(int(x), 8)
    w.uint(port, 16)


def message(kind, payload=None):
    w = Bits()
    w.bit(1)
    w.uint(kind, 8)
    if payload is None:
        w.bit(0)
    else:
        w.bit(1)
        w.uint(len(payload), 16)
        w.raw(payload)
    return w.tobytes()


def rpc_call(sender, target, rpc_id, args):
    """sender/target: None, ("id", n) or ("addr", dotted, port); args: list of
    ("int", v) / ("str", bytes) / ("peer", ref)."""
    w = Bits()
    for ref in (sender, target):
        if ref is None:
            w.no_peer()
        elif ref[0] == "id":
            w.peer_id(ref[1])
        else:
            peer_addr_bits(w, ref[1], ref[2])
    w.uint(rpc_id, 16)
    w.uint(len(args), 8)
    for a in args:
        if a[0] == "int":
            w.uint(2, 8)
            w.uint(a[1], 32)
        elif a[0] == "str":
            w.uint(4, 8)
            w.string(a[1])
        elif a[0] == "peer":
            w.uint(5, 8)
            ref = a[1]
            if ref[0] == "id":
                w.peer_id(ref[1])
            else:
                peer_addr_bits(w, ref[1], ref[2])
    return message(1, w.tobytes())


def kind_of(data):
    if len(data) < 2 or not data[0] & 0x80:
        return None
    return ((data[0] & 0x7F) << 1) | (data[1] >> 7)


def payload_of(data):
    """The payload bytes of a single-message packet (None without one)."""
    if len(data) < 2 or not (data[1] & 0x40):
        return None
    # bits: 1 present, 8 kind, 1 flag, 16 length, pad to 32
    bits = "".join(format(b, "08b") for b in data)
    length = int.from_bytes(bytes([int(bits[10:18], 2), int(bits[18:26], 2)]), "little")
    return data[4:4 + length]


class Client:
    def __init__(self, port, peers=1):
        self.host = enet.Host(None, peers, 4, 0, 0)
        self.host.compress_with_range_coder()
        self.port = port
        self.events = []

    def connect(self):
        return self.host.connect(enet.Address(b"127.0.0.1", self.port), 4)

    def pump(self, seconds, until=None):
        end = time.time() + seconds
        while time.time() < end:
            ev = self.host.service(5)
            if ev.type == enet.EVENT_TYPE_CONNECT:
                self.events.append(("connect", ev.peer.incomingPeerID))
            elif ev.type == enet.EVENT_TYPE_DISCONNECT:
                self.events.append(("disconnect", ev.peer.incomingPeerID))
            elif ev.type == enet.EVENT_TYPE_RECEIVE:
                self.events.append(("receive", ev.peer.incomingPeerID, bytes(ev.packet.data)))
            if until and until(self):
                return True
        return False

    def kinds(self, pid=None):
        return [kind_of(e[2]) for e in self.events if e[0] == "receive" and (pid is None or e[1] == pid)]

    def has(self, name, pid=None):
        return any(e[0] == name and (pid is None or e[1] == pid) for e in self.events)


def send(peer, data, channel=0, flags=enet.PACKET_FLAG_RELIABLE):
    peer.send(channel, enet.Packet(data, flags))


def accepted_id(client):
    for e in client.events:
        if e[0] == "receive" and kind_of(e[2]) == 9:
            return int.from_bytes(payload_of(e[2])[0:4], "little")
    return 0


def scenario_password(port, password):
    c = Client(port)
    peer = c.connect()
    c.pump(3, lambda c: 6 in c.kinds())
    for i in range(20):
        send(peer, message(7, Bits_string(b"wrong%d" % i)))
    c.host.flush()
    c.pump(0.5)
    send(peer, message(7, Bits_string(password.encode())))
    c.host.flush()
    c.pump(3, lambda c: c.has("disconnect"))
    return {"kinds": c.kinds(), "failed": c.kinds().count(11), "accepted": 9 in c.kinds(),
            "disconnected": c.has("disconnect")}


def Bits_string(data):
    w = Bits()
    w.string(data)
    return w.tobytes()


def scenario_goodpass(port, password):
    c = Client(port)
    peer = c.connect()
    c.pump(3, lambda c: 6 in c.kinds())
    send(peer, message(7, Bits_string(password.encode())))
    c.pump(3, lambda c: 9 in c.kinds())
    return {"kinds": c.kinds(), "id": accepted_id(c)}


def scenario_spoof(port, victim_id, victim_port):
    c = Client(port)
    peer = c.connect()
    c.pump(3, lambda c: 9 in c.kinds())
    me = accepted_id(c)
    calls = [
        rpc_call(("id", victim_id), None, 1, [("str", b"as-victim")]),
        rpc_call(("id", 1), None, 1, [("str", b"as-server")]),
        rpc_call(("addr", "127.0.0.1", victim_port), None, 1, [("str", b"victim-by-address")]),
        rpc_call(("addr", "10.9.8.7", 4242), None, 1, [("str", b"stranger-by-address")]),
        rpc_call(None, None, 1, [("str", b"no-sender")]),
        rpc_call(("id", me), ("id", 999), 1, [("str", b"unknown-target")]),
        rpc_call(("id", me), ("addr", "10.9.8.6", 4243), 1, [("str", b"target-by-address")]),
        rpc_call(("id", 1), ("id", victim_id), 1, [("str", b"forward-as-server")]),
    ]
    for data in calls:
        send(peer, data)
    # Messages only a server may send, and kinds without meaning.
    for k in (4, 6, 9, 11, 13, 14, 2, 3, 10, 200, 5):
        send(peer, message(k, b"\x01\x00\x00\x00\x7f\x00\x00\x01\x10\x10"))
    # References by address inside the arguments.
    for i in range(50):
        send(peer, rpc_call(("id", me), None, 1, [("peer", ("addr", "10.0.%d.1" % i, 1000 + i)), ("str", b"arg-ref")]))
    send(peer, rpc_call(("id", me), None, 1, [("str", b"honest")]))
    send(peer, rpc_call(("id", me), ("id", victim_id), 1, [("str", b"forwarded")]))
    c.host.flush()
    c.pump(1.0)
    return {"id": me, "kinds": c.kinds()}


def scenario_flood(port, count):
    c = Client(port, peers=count)
    peers = [c.connect() for _ in range(count)]
    c.pump(3, lambda c: sum(1 for e in c.events if e[0] == "connect") >= count)
    connected = sum(1 for e in c.events if e[0] == "connect")
    print(json.dumps({"stage": "connected", "connected": connected}), flush=True)
    # Hold them while the server counts its records.
    c.pump(1.0)
    for p in peers:
        p.disconnect()
    c.pump(2, lambda c: sum(1 for e in c.events if e[0] == "disconnect") >= count)
    return {"connected": connected, "disconnected": sum(1 for e in c.events if e[0] == "disconnect")}


def scenario_malformed(port):
    c = Client(port, peers=2)
    main = c.connect()
    c.pump(3, lambda c: 9 in c.kinds())
    me = accepted_id(c)
    junk = c.connect()  # a second connection for the garbage, which may end it
    c.pump(3, lambda c: c.kinds().count(9) >= 2)
    good = rpc_call(("id", me), None, 1, [("str", b"first")])
    # (No empty packet: the peer's own ENet crashes compressing one.)
    packets = [
        b"\x80",                                  # half a kind
        message(1, b"\x00" * 3)[:-2],             # payload cut short
        b"\x80\x7f\xff\xff\x01\x02",              # a length far beyond the packet
        good[:len(good) // 2],                    # an RPC call cut in half
        rpc_call(None, None, 1, [])[:5] + b"\xff" * 3,
        message(1, b"\xc0\x00\x00\x00\x03\x00\x01\xff"),   # unknown argument tag
        message(1, bytes(Bits_raw_call(me, 255))),          # 255 arguments announced, none there
        good + good,                              # two messages in one packet
    ]
    rng = random.Random(45)
    for _ in range(400):
        n = rng.randrange(1, 300)
        data = bytes(rng.randrange(256) for _ in range(n))
        packets.append(data)
    for data in packets:
        send(junk, data, flags=enet.PACKET_FLAG_UNSEQUENCED if rng.random() < 0.5 else enet.PACKET_FLAG_RELIABLE)
    # Larger than any message of the format.
    send(junk, message(1, b"\x00" * 60000) + b"\x00" * 200000, channel=1)
    c.host.flush()
    c.pump(1.0)
    send(main, rpc_call(("id", me), None, 1, [("str", b"last")]))
    c.host.flush()
    c.pump(1.5)
    return {"id": me, "sent": len(packets)}


def Bits_raw_call(me, count):
    w = Bits()
    w.peer_id(me)
    w.no_peer()
    w.uint(1, 16)
    w.uint(count, 8)
    return w.tobytes()


def main():
    name, port = sys.argv[1], int(sys.argv[2])
    args = sys.argv[3:]
    if name == "password":
        result = scenario_password(port, args[0])
    elif name == "goodpass":
        result = scenario_goodpass(port, args[0])
    elif name == "spoof":
        result = scenario_spoof(port, int(args[0]), int(args[1]))
    elif name == "flood":
        result = scenario_flood(port, int(args[0]))
    elif name == "malformed":
        result = scenario_malformed(port)
    else:
        raise SystemExit("unknown scenario " + name)
    print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main()
