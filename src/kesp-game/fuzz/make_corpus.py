#!/usr/bin/python3
"""Writes the seed corpus of the mesh combiner's fuzz target beside this
script.

corpus/mesh_combiner/  a header (source and output formats, first vertex and
                       count: see fuzz_mesh_combiner.cpp), then the source
                       vertex bytes: float, short and byte attributes
                       converted both ways, ranges inside and past the buffer

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
NONE, FLOAT, SHORT, UBYTE = 0, 1, 2, 3
SIZES = {FLOAT: 4, SHORT: 2, UBYTE: 1}
PACK = {FLOAT: "f", SHORT: "h", UBYTE: "B"}


def write(name, data):
    d = os.path.join(here, "corpus", "mesh_combiner")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def fmt(coord, normal=(NONE, 1), uv=(NONE, 1), color=(NONE, 1)):
    """Per use (coordinate, normal, texture coordinate, colour): (type, components)."""
    bits = 0
    for i, (t, n) in enumerate((coord, normal, uv, color)):
        bits |= (t | (n - 1) << 2) << (4 * i)
    return bits, (coord, normal, uv, color)


def vertex(uses, k):
    out = b""
    for t, n in uses:
        if t == NONE:
            continue
        vals = [(k + j) % 7 for j in range(n)]
        if t == FLOAT:
            vals = [v * 1.5 for v in vals]
        out += struct.pack("<%d%s" % (n, PACK[t]), *vals)
    return out


def combine(source, output, start, count, vertices):
    (sb, su), (ob, _) = source, output
    body = b"".join(vertex(su, k) for k in range(vertices))
    return struct.pack("<HHBB", sb, ob, start, count) + body


xyz = fmt((FLOAT, 3))
full = fmt((FLOAT, 3), (FLOAT, 3), (FLOAT, 2), (UBYTE, 4))
packed = fmt((SHORT, 2), (SHORT, 3), (SHORT, 2), (UBYTE, 4))
write("same", combine(xyz, xyz, 0, 255, 6))
write("full-to-xyz", combine(full, xyz, 1, 3, 5))
write("xyz-to-full", combine(xyz, full, 0, 255, 4))
write("packed-to-full", combine(packed, full, 2, 255, 6))
write("full-to-packed", combine(full, packed, 0, 200, 3))
write("xy4-colour", combine(fmt((FLOAT, 4), color=(FLOAT, 4)), fmt((FLOAT, 2), color=(UBYTE, 3)), 0, 2, 3))
