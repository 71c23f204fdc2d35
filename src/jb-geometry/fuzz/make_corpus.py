#!/usr/bin/python3
"""Writes the seed corpus of the polygon fuzz target beside this script.

corpus/polygon/  a header (sort mode, point count, query point: see
                 fuzz_polygon.cpp), then the points as float pairs: squares,
                 a star, collinear and repeated points, each sort mode, and a
                 count beyond the bytes given

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    d = os.path.join(here, "corpus", "polygon")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def polygon(mode, points, count=None, q=0.5):
    body = b"".join(struct.pack("<2f", x, y) for x, y in points)
    return struct.pack("<BHB", mode, len(points) if count is None else count, int(q * 8) + 128) + body


square = [(0.0, 0.0), (4.0, 0.0), (4.0, 4.0), (0.0, 4.0), (2.0, 2.0)]
star = [(0.0, 3.0), (1.0, 1.0), (3.0, 0.0), (1.0, -1.0), (0.0, -3.0), (-1.0, -1.0), (-3.0, 0.0), (-1.0, 1.0)]
line = [(float(i), float(2 * i)) for i in range(6)]
write("sorted-square", polygon(0, sorted(square)))
write("radix-star", polygon(1, star, q=1.0))
write("quick-star", polygon(2, star, q=-1.0))
write("quick-collinear", polygon(2, line + line))
write("radix-many", polygon(1, [((i * 37) % 101 / 10.0, (i * 53) % 97 / 10.0) for i in range(200)]))
write("short-read", polygon(2, square, count=40))
