#!/usr/bin/python3
"""Writes the seed corpora of the packed-archive fuzz targets beside this
script, encoding with the tests' independent writer (tests/kov_oracle.py,
over python3-lz4 and python3-zstandard):

corpus/kov/        small archives with stored, LZ4 and zstd rows (an empty
                   entry, nested paths, a zstd frame without content size)
corpus/kov_codec/  one block per codec: kind byte, decoded size (u16 LE),
                   stored bytes

Regression inputs found by fuzzing (crash-*) are kept in the same folders."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
import kov_oracle  # noqa: E402


def archive(rows):
    """rows: (path, kind, data, codec options)"""
    blobs = [kov_oracle.encode(kov_oracle.default_codec(kind), data, **opts) for _, kind, data, opts in rows]
    table_size = sum(len(p.encode()) + 1 + 16 for p, _, _, _ in rows)
    offset = 8 + table_size
    table = area = b""
    for (path, kind, data, _), stored in zip(rows, blobs):
        table += path.encode() + b"\0" + struct.pack("<IIII", offset, kind, len(data), len(stored))
        area += stored
        offset += len(stored)
    return b"7j" + struct.pack("<BBI", 0, 0, len(rows)) + table + area


def write(folder, name, data):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


text = b"the quick brown fox jumps over the lazy dog\n" * 30
write("kov", "stored.kov", archive([("a.txt", 0, b"hello", {}), ("dir/b.bin", 0, bytes(range(200)), {})]))
write("kov", "lz4.kov", archive([("s/lz4.txt", 1, text, {}), ("empty", 1, b"", {})]))
write("kov", "zstd.kov", archive([("z/a.lua", 2, text, {}),
                                  ("z/b.lua", 3, text[:300], {"content_size": False})]))
write("kov", "mixed.kov", archive([("m/0", 0, b"x" * 40, {}), ("m/1", 1, text[:500], {}),
                                   ("m/2", 2, text[:700], {"flush_every": 100})]))
for kind, codec in ((0, "stored"), (1, "lz4"), (2, "zstd"), (3, "zstd")):
    data = text[: 200 + 100 * kind]
    write("kov_codec", "kind%d" % kind,
          bytes([kind]) + struct.pack("<H", len(data)) + kov_oracle.encode(codec, data))
