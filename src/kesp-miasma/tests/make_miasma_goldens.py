#!/usr/bin/env python3
"""Writes the golden frames of the miasma pixel test (data/miasma_*.ppm).

The scene of miasma_pixels_test.cpp: a 64 x 64 window, world units pixels
with y up, a field at the origin with 16-unit cells, seed 77, five cells set
and one target far away (so every spore's reaction is 0 and only the pulse
and growth size it); one frame per 1/30 s step (the update, then the draw),
and cell (4, 3) cleaned at frame 30. The field is run by the independent
model of miasma_oracle.py (its own SFMT-19937 and rules). Each drawn spore is
the unit sphere made here from the icosahedron and one midpoint subdivision,
moved by its matrix, projected orthographically and filled where a pixel's
centre lies inside one of its triangles, in the field's colour.

    /usr/bin/python3 make_miasma_goldens.py      # from this folder
"""
import math
import os

import numpy as np

import miasma_oracle as mo

F = np.float32
SIZE = 64
COLOUR = (255, 128, 64)  # the field's colour (1, 0.5, 0.25), 8 bits each
GOLDEN_FRAMES = (24, 60)


def sphere():
    phi = (1 + math.sqrt(5)) / 2
    x, z = 1 / math.sqrt(1 + phi * phi), phi / math.sqrt(1 + phi * phi)
    v = [(-x, 0, z), (x, 0, z), (-x, 0, -z), (x, 0, -z), (0, z, x), (0, z, -x), (0, -z, x), (0, -z, -x),
         (z, x, 0), (-z, x, 0), (z, -x, 0), (-z, -x, 0)]
    faces = [(0, 4, 1), (0, 9, 4), (9, 5, 4), (4, 5, 8), (4, 8, 1), (8, 10, 1), (8, 3, 10), (5, 3, 8), (5, 2, 3),
             (2, 7, 3), (7, 10, 3), (7, 6, 10), (7, 11, 6), (11, 0, 6), (0, 1, 6), (6, 1, 10), (9, 0, 11),
             (9, 11, 2), (9, 2, 5), (7, 2, 11)]
    out = []
    for a, b, c in faces:
        pa, pb, pc = (np.array(v[i]) for i in (a, b, c))
        mid = [m / np.linalg.norm(m) for m in (pa + pb, pb + pc, pc + pa)]
        ab, bc, ca = mid
        out += [(pa, ab, ca), (pb, bc, ab), (pc, ca, bc), (ab, bc, ca)]
    return out


def fill(image, tri):
    (ax, ay), (bx, by), (cx, cy) = tri
    xs = np.arange(SIZE) + 0.5
    px, py = np.meshgrid(xs, xs)
    e0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
    e1 = (cx - bx) * (py - by) - (cy - by) * (px - bx)
    e2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx)
    inside = ((e0 >= 0) & (e1 >= 0) & (e2 >= 0)) | ((e0 <= 0) & (e1 <= 0) & (e2 <= 0))
    image[inside] = True


def frames():
    field = mo.Field(77, (F(0), F(0), F(0)), transforms=(True,))
    field.targets[0]["world"] = [F(1000), F(1000)]
    field.p["CellWidth"] = F(16)
    field.p["CellHeight"] = F(16)
    for col, row, value, delay in ((2, 2, 1, 0), (3, 2, 1, 0), (4, 3, 2, 0.3), (2, 4, 1, 0), (3, 4, 1, 0)):
        field.set_cell((col - 1, row - 1), value, F(delay))
    rect = [F(-8), F(72), F(-8), F(72)]  # the window, grown by half a cell
    tris = sphere()
    out = {}
    for frame in range(1, max(GOLDEN_FRAMES) + 1):
        if frame == 30:
            field.clean_cell((3, 2), F(1))
        field.update(1.0 / 30.0)
        drawn = field.animate(rect, field.time)
        if frame not in GOLDEN_FRAMES:
            continue
        lit = np.zeros((SIZE, SIZE), bool)  # row 0 = window y 0 (bottom)
        for _, _, m in drawn:
            r = np.array([[m[0], m[3], m[6]], [m[1], m[4], m[7]], [m[2], m[5], m[8]]])
            t = np.array(m[9:12])
            for tri in tris:
                fill(lit, [tuple((r @ p + t)[:2]) for p in tri])
        out[frame] = (lit, len(drawn))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for frame, (lit, count) in frames().items():
        rgb = np.zeros((SIZE, SIZE, 3), np.uint8)
        rgb[lit[::-1]] = COLOUR
        path = os.path.join(here, "data", "miasma_frame%d.ppm" % frame)
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
            f.write(rgb.tobytes())
        print(path, count, "spores", int(lit.sum()), "pixels")


if __name__ == "__main__":
    main()
