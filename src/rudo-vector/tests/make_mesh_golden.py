#!/usr/bin/python3
"""Writes the golden image of the mesh pixel test (data/pixels/mesh.ppm,
64x64, RGB, top row first), computed here from the triangles' numbers with
numpy, not from the engine. World units are pixels, y up; a pixel takes the
colour of the last drawn triangle whose interior holds its centre.

Scene (kept in step with mesh_pixels_test.cpp):
- a selection mesh over four indexed triangles (red, green, blue, yellow)
  whose one set holds elements 1-6 and 10-12: the blue third triangle is
  not drawn;
- then a white mesh whose indices are 0, 1, 2, 3, 4, 99 over five vertices:
  the draw stops before the element naming a vertex past the end, so only
  its first triangle appears.

Run it with /usr/bin/python3 (numpy)."""
import os

import numpy as np

SIZE = 64
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "pixels")

RED, GREEN, BLUE, YELLOW, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 255, 255)
SELECTION = [
    (((4, 4), (28, 4), (4, 28)), RED),
    (((36, 4), (60, 4), (60, 28)), GREEN),
    (((4, 36), (28, 36), (16, 60)), BLUE),
    (((36, 36), (60, 36), (48, 60)), YELLOW),
]
DRAWN_SELECTION = [0, 1, 3]
BAD_MESH_FIRST = (((22, 14), (42, 14), (32, 30)), WHITE)


def inside(tri, x, y):
    (ax, ay), (bx, by), (cx, cy) = tri
    d1 = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
    d2 = (cx - bx) * (y - by) - (cy - by) * (x - bx)
    d3 = (ax - cx) * (y - cy) - (ay - cy) * (x - cx)
    return ((d1 >= 0) & (d2 >= 0) & (d3 >= 0)) | ((d1 <= 0) & (d2 <= 0) & (d3 <= 0))


def main():
    img = np.zeros((SIZE, SIZE, 3), np.uint8)
    ys, xs = np.mgrid[0:SIZE, 0:SIZE]
    cx, cy = xs + 0.5, (SIZE - 1 - ys) + 0.5  # row 0 is the top: y up
    for tri, colour in [SELECTION[i] for i in DRAWN_SELECTION] + [BAD_MESH_FIRST]:
        img[inside(tri, cx, cy)] = colour
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, "mesh.ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        f.write(img.tobytes())


if __name__ == "__main__":
    main()
