#!/usr/bin/python3
"""Writes the seed corpora of the packed-archive fuzz targets beside this
script, encoding with the tests' independent writer (tests/kov_oracle.py,
over python3-lz4 and python3-zstandard):

corpus/kov/        small archives with stored, LZ4 and zstd rows (an empty
                   entry, nested paths, a zstd frame without content size),
                   zstd rows decoded to more than a chunk, one of them
                   holding more than its index claims
corpus/kov_codec/  one block per codec: kind byte, decoded size (u16 LE),
                   stored bytes

Regression inputs found by fuzzing (crash-*) are kept in the same folders."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
import kov_oracle  # noqa: E402


def archive(rows, sizes=None):
    """rows: (path, kind, data, codec options); sizes: the decoded size each row's
    index claims, when it is not its data's"""
    blobs = [kov_oracle.encode(kov_oracle.default_codec(kind), data, **opts) for _, kind, data, opts in rows]
    table_size = sum(len(p.encode()) + 1 + 16 for p, _, _, _ in rows)
    offset = 8 + table_size
    table = area = b""
    for i, ((path, kind, data, _), stored) in enumerate(zip(rows, blobs)):
        size = sizes[i] if sizes else len(data)
        table += path.encode() + b"\0" + struct.pack("<IIII", offset, kind, size, len(stored))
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
# Entries over the zstd reader's chunk of 128 KiB (a few hundred bytes
# stored): read chunk by chunk, seeked back to the start and near the end;
# one whose frame holds more than its index claims.
pattern = bytes(range(256)) * 1200
write("kov", "zstd-chunks.kov", archive([("big/a", 2, pattern, {}), ("big/b", 3, pattern[:200000],
                                                                      {"content_size": False})]))
write("kov", "zstd-longer.kov", archive([("big/c", 3, pattern, {"content_size": False})], sizes=[140000]))
for kind, codec in ((0, "stored"), (1, "lz4"), (2, "zstd"), (3, "zstd")):
    data = text[: 200 + 100 * kind]
    write("kov_codec", "kind%d" % kind,
          bytes([kind]) + struct.pack("<H", len(data)) + kov_oracle.encode(codec, data))
