#!/usr/bin/python3
"""Writes the seed corpora of the vector fuzz targets beside this script.

corpus/shapes/  vector shape streams: style records and every shape kind
                (rectangle, ellipse, polygon, nested combos), encoded from
                the stream's record table
corpus/mesh/    mesh inputs (see fuzz_mesh.cpp): a header, then vertex and
                index bytes, for each primitive type the queries read
corpus/region_streams/  region inputs (see fuzz_region_streams.cpp): points
                for a hull, polygons with their counts stream
corpus/geometry_writer/ vertex and index streams for the geometry writer
                (see fuzz_geometry_writer.cpp), each vertex format
corpus/mesh_saved/  saves of meshes, their buffers, formats and a region,
                written by the engine's serializer through the fuzz program
                itself, when its path is given:

  make_corpus.py [PATH/TO/rudo-vector_fuzz_mesh_saved]

Regression inputs found by fuzzing (crash-*) are kept in the same folders."""
import os
import struct
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))

# code: struct format of the style record's value
STYLE = {0: "<B", 1: "<I", 2: "<B", 3: "<I", 4: "<f", 5: "<B", 6: "<I", 7: "<f", 8: "<f", 9: "<B", 10: "<B",
         11: "<f", 12: "<B", 13: "<H", 14: "<f", 15: "<f", 16: "<3f", 17: "<I", 18: "<B", 19: "<I", 20: "<B",
         21: "<6f", 22: "<i", 23: "<i", 24: "<f"}


def encode(records):
    """("S", code, value...) a style record, ("H", type, data...) a shape
    (combo: child count; ellipse, rectangle: four floats; polygon: a list of
    points and the closed flag), ("E",) the end code."""
    b = bytearray()
    for rec in records:
        if rec[0] == "S":
            b += struct.pack("<B", rec[1]) + struct.pack(STYLE[rec[1]], *rec[2:])
        elif rec[0] == "E":
            b += b"\x1a"
        else:
            t = rec[1]
            b += struct.pack("<BB", 25, t)
            if t == 0:
                b += struct.pack("<H", rec[2])
            elif t in (1, 3):
                b += struct.pack("<4f", *rec[2:6])
            else:
                pts = rec[2]
                b += struct.pack("<H", len(pts))
                for x, y in pts:
                    b += struct.pack("<2f", x, y)
                b += struct.pack("<B", rec[3])
    return bytes(b)


def write(folder, name, data):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def style(code, *values):
    return ("S", code) + values


rect = ("H", 3, 0.0, 10.0, 0.0, 5.0)
ellipse = ("H", 1, 5.0, 5.0, 3.0, 2.0)
poly = ("H", 2, [(0.0, 0.0), (10.0, 0.0), (5.0, 8.0)], 1)
open_poly = ("H", 2, [(0.0, 0.0), (4.0, 4.0), (8.0, 0.0)], 0)
seeds = {
    "rect": [rect, ("E",)],
    "styled": [style(1, 0xFF0000FF), style(2, 1), style(4, 2.0), style(13, 8), rect, style(5, 1), style(7, 1.5),
               ellipse, ("E",)],
    "poly": [style(12, 1), poly, open_poly, ("E",)],
    "combo": [("H", 0, 3), rect, ellipse, poly, ("E",)],
    "nested": [("H", 0, 1), ("H", 0, 2), rect, ("H", 0, 1), ellipse, ("E",)],
    "extrude": [style(14, 4.0), style(15, 1.0), style(16, 0.0, 0.0, 1.0), style(21, 1.0, 0.0, 0.0, 1.0, 2.0, 3.0),
                poly, ("E",)],
}
for name, records in seeds.items():
    write("shapes", name + ".bin", encode(records))
# 40,000 combos nested one in the next around a rectangle: deeper than the
# reader takes, and deep enough that reading by recursion ran out of stack.
write("shapes", "crash-nested-combos", encode([("H", 0, 1)] * 40000 + [rect]))

PRIMS = {"points": 0, "lines": 1, "loop": 2, "strip": 3, "triangles": 4, "tristrip": 5, "fan": 6}


def mesh(prim, fmt, index_kind, vertices, indices, elements, qx=1.0, qy=1.0):
    """The mesh target's input: header, vertex bytes, index bytes."""
    if fmt == 0:
        vb = b"".join(struct.pack("<2f", x, y) for x, y, _ in vertices)
    elif fmt == 1:
        vb = b"".join(struct.pack("<3f", x, y, z) for x, y, z in vertices)
    elif fmt == 2:
        vb = b"".join(struct.pack("<3f4B", x, y, z, 255, 0, 0, 255) for x, y, z in vertices)
    else:
        vb = b"".join(struct.pack("<2h", int(x), int(y)) for x, y, _ in vertices)
    width = {0: None, 1: "<H", 2: "<I", 3: "<I"}[index_kind]
    ib = b"".join(struct.pack(width, i) for i in indices) if width else b""
    head = struct.pack("<BBHHBB", PRIMS[prim], fmt | index_kind << 2, len(vb), elements,
                       int(qx * 8) + 128, int(qy * 8) + 128)
    return head + vb + ib


square = [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0), (2.0, 2.0, 0.0), (0.0, 2.0, 0.0)]
tilted = [(0.0, 0.0, 0.0), (4.0, 0.0, 1.0), (4.0, 4.0, 2.0), (0.0, 4.0, 1.0), (2.0, 6.0, 3.0)]
write("mesh", "triangles16", mesh("triangles", 1, 1, square, [0, 1, 2, 0, 2, 3], 6))
write("mesh", "triangles32", mesh("triangles", 2, 2, tilted, [0, 1, 2, 0, 2, 3, 3, 2, 4], 9, 2, 2))
write("mesh", "strip", mesh("tristrip", 0, 0, square, [], 4))
write("mesh", "fan", mesh("fan", 1, 3, tilted, [0, 1, 2, 3, 4], 5, 1, 2))
write("mesh", "lines", mesh("lines", 0, 1, square, [0, 1, 1, 2, 2, 3], 6, 1, 0))
write("mesh", "loop", mesh("loop", 3, 0, [(0, 0, 0), (8, 0, 0), (8, 8, 0)], [], 3, 4, 0))
write("mesh", "points", mesh("points", 1, 0, tilted, [], 5, 4, 0))


def region(reads, vertices, counts, hull_count=0, q=0.5):
    """The region target's input: header, counts stream, vertex stream."""
    cb = b"".join(struct.pack("<Q", c) for c in counts)
    vb = b"".join(struct.pack("<2f", x, y) for x, y in vertices)
    rest = len(cb) + len(vb)
    share = (len(cb) * 256 + rest - 1) // rest if rest else 0
    # the counts' share is rounded so that the split lands on their end
    while share > 0 and rest * share // 256 > len(cb):
        share -= 1
    while rest * share // 256 < len(cb):
        share += 1
    return struct.pack("<BHB", reads | (int(q * 8) + 32) << 2, hull_count, share) + cb + vb


ring = [(0.0, 0.0), (4.0, 0.0), (4.0, 4.0), (0.0, 4.0)]
star = [(0.0, 3.0), (1.0, 1.0), (3.0, 0.0), (1.0, -1.0), (0.0, -3.0), (-1.0, -1.0), (-3.0, 0.0), (-1.0, 1.0)]
inner = [(1.0, 1.0), (1.0, 3.0), (3.0, 3.0), (3.0, 1.0)]
write("region_streams", "hull", region(0, ring + [(2.0, 2.0), (1.0, 3.0)], []))
write("region_streams", "hull-counted", region(0, star, [], 5))
write("region_streams", "polygons", region(1, ring + inner, [4, 4]))
write("region_streams", "both", region(2, star + ring, [8, 4]))
write("region_streams", "short-counts", region(1, ring, [7, 0, 1 << 40]))


def writer(fmt, vertices, indices, index2=False, step=0.5, offset=3):
    """The geometry writer target's input: header, vertex bytes, index bytes."""
    if fmt == 0:
        vb = b"".join(struct.pack("<2f", x, y) for x, y, _ in vertices)
    elif fmt == 1:
        vb = b"".join(struct.pack("<6f", x, y, z, 0.0, 0.6, 0.8) for x, y, z in vertices)
    elif fmt == 2:
        vb = b"".join(struct.pack("<3f4B", x, y, z, 200, 100, 50, 255) for x, y, z in vertices)
    else:
        vb = b"".join(struct.pack("<2h", int(x), int(y)) for x, y, _ in vertices)
    ib = b"".join(struct.pack("<I", i) for i in indices)
    head = struct.pack("<BHb", fmt | (4 if index2 else 0) | int(step * 8) << 3, len(vb), offset)
    return head + vb + ib


dup = square + [(0.0, 0.0, 0.0), (2.0, 2.0, 0.0)]
write("geometry_writer", "xy", writer(0, square, [0, 1, 2, 0, 2, 3]))
write("geometry_writer", "xyz-no-indices", writer(1, tilted, []))
write("geometry_writer", "normals", writer(1, square + tilted, [0, 1, 2, 6, 7, 8], False, 0.25))
write("geometry_writer", "colour-dups", writer(2, dup, [0, 1, 2, 4, 2, 5], True))
write("geometry_writer", "shorts", writer(3, square, [0, 1, 2, 70000], True, 1.0, -5))

if len(sys.argv) > 1:
    out = os.path.join(here, "corpus", "mesh_saved")
    os.makedirs(out, exist_ok=True)
    subprocess.run([sys.argv[1]], env=dict(os.environ, JB_FUZZ_WRITE_SEEDS=out), check=True)
