#!/usr/bin/python3
"""Writes the golden images of the vector pixel tests (data/pixels/*.ppm,
64x64, RGB, top row first), computed here from the shapes' geometry with
shapely, not from the engine. World units are pixels, y up; a pixel is lit
when its centre lies inside the shape. Shapes are white on black.

Scenes (kept in step with vector_pixels_test.cpp):
- rect:     the rectangle (14, 20)-(50, 44) rotated 30 degrees about (32, 32), filled;
- ellipse:  the ellipse at (32, 32) with radii 26 and 14 as the 64-gon whose
            points start at the angle pi, filled;
- band:     the square (16, 16)-(48, 48) stroked centred, width 6, mitred
            corners: the square grown by 3 less the square shrunk by 3;
- polyline: the open line (8, 12), (30, 50), (56, 20) stroked width 8 with
            round caps and round joins (the buffer of the line by 4).

Run it with /usr/bin/python3 (numpy, shapely)."""
import math
import os

import numpy as np
from shapely import affinity
from shapely.geometry import LineString, Point, Polygon, box

SIZE = 64
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "pixels")


def raster(shape):
    img = np.zeros((SIZE, SIZE, 3), np.uint8)
    for j in range(SIZE):
        for i in range(SIZE):
            if shape.contains(Point(i + 0.5, j + 0.5)):
                img[SIZE - 1 - j, i] = 255
    return img


def write(name, img):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        f.write(img.tobytes())


os.makedirs(HERE, exist_ok=True)
write("rect.ppm", raster(affinity.rotate(box(14, 20, 50, 44), 30, origin=(32, 32))))
ring = [(32 + 26 * math.cos(math.pi + 2 * math.pi * k / 64), 32 + 14 * math.sin(math.pi + 2 * math.pi * k / 64))
        for k in range(64)]
write("ellipse.ppm", raster(Polygon(ring)))
write("band.ppm", raster(box(13, 13, 51, 51).difference(box(19, 19, 45, 45))))
write("polyline.ppm", raster(LineString([(8, 12), (30, 50), (56, 20)]).buffer(4, resolution=64)))
