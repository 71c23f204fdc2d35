#!/usr/bin/python3
"""The expected frame of the mesh combiner's pixel test.

  combiner_golden.py OUT.ppm
      the three source triangles of the test, each moved by its transform
      and tinted by its colour exactly as the test appends them, filled at
      pixel centres into a 64x64 frame (placed so that no pixel centre lies
      on an edge, where the rasteriser's tie rule would decide) (one unit a pixel, y up from the
      bottom, top row first in the file), later triangles on top.
"""
import math
import sys

import numpy as np

# (vertices, source colour bytes, transform as (angle in degrees, dx, dy), tint)
PIECES = [
    ([(0, 0), (20, 0), (0, 20)], (255, 255, 255, 255), (0, 6.25, 6.3), (1, 0, 0, 1)),
    ([(0, 0), (20, 0), (0, 20)], (255, 255, 255, 255), (90, 58.25, 6.3), (0, 1, 0, 1)),
    ([(-10, -6), (10, -6), (0, 12)], (255, 128, 255, 255), (0, 32.25, 44.3), (0.5, 1, 1, 1)),
]


def main(path):
    img = np.zeros((64, 64, 3), dtype=np.uint8)
    ys, xs = np.mgrid[0:64, 0:64]
    cx, cy = xs + 0.5, 63 - ys + 0.5
    for verts, colour, (deg, dx, dy), tint in PIECES:
        c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
        p = [(c * x - s * y + dx, s * x + c * y + dy) for x, y in verts]
        rgb = [int(b / 255.0 * t * 255.0) & 0xFF for b, t in zip(colour[:3], tint[:3])]
        (ax, ay), (bx, by), (qx, qy) = p
        det = (bx - ax) * (qy - ay) - (qx - ax) * (by - ay)
        wb = ((cx - ax) * (qy - ay) - (qx - ax) * (cy - ay)) / det
        wc = ((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / det
        inside = (wb >= 0) & (wc >= 0) & (1 - wb - wc >= 0)
        for ch in range(3):
            img[..., ch][inside] = rgb[ch]
    with open(path, "wb") as out:
        out.write(b"P6\n64 64\n255\n" + img.tobytes())


if __name__ == "__main__":
    main(sys.argv[1])
