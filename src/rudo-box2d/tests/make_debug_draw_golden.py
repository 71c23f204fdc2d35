#!/usr/bin/python3
"""Writes the golden image of the physics debug picture test
(data/debug_draw/world.ppm, 64x64, top row first), computed from the scene's
geometry and the picture's rules, not from the engine.

The scene (kept in step with debug_draw_test.cpp): one metre is 4 script
units (units-to-metres 0.25), one script unit 4 pixels, y up from the bottom
left. A static box body at (8.05, 3.05) with a rect of half extents
(6.1, 1.1) around it, and an awake dynamic body at (5.1, 10.1) with a circle
of radius 2.5 and density 1 at its origin (a body without mass would be
Box2D's red), not stepped. The picture (Box2D's default
items: shapes, joints, centres of mass) draws, in order:

- each shape: its fill in half of Box2D's body colour at half alpha over
  black (so a quarter of the colour), then its outline in the full colour;
  a circle is the 16-gon of points from the angle 0, plus its radius line
  along the body's x axis (the angle is 0);
- each body's centre of mass: a red line 0.4 m along x, a green one along y.

Box2D's colours: static bodies (0.5, 0.9, 0.5), awake dynamic ones
(0.9, 0.7, 0.7). Lines use the rule of the drawing tests' goldens
(rudo-render/tests/make_draw_goldens.py)."""
import os
import sys

import numpy as np

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rudo-render", "tests"))
import make_draw_goldens as draw  # noqa: E402

SIZE = draw.SIZE
PX = 4.0  # pixels per script unit
METRE = 4.0  # script units per metre
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "debug_draw")

STATIC = (0.5, 0.9, 0.5)
DYNAMIC = (0.9, 0.7, 0.7)
BOX_AT, BOX_HALF = (8.05, 3.05), (6.1, 1.1)
BALL_AT, BALL_R = (5.1, 10.1), 2.5


def rgb8(c):
    return np.array([round(v * 255) for v in c], np.int32)


def paint(image, mask, color):
    image[mask.astype(bool)] = color


def polygon_mask(points):
    x, y = draw.centres()
    inside = np.ones((SIZE, SIZE), bool)
    ring = points + points[:1]
    for (ax, ay), (bx, by) in zip(ring, ring[1:]):
        inside &= (bx - ax) * (y - ay) - (by - ay) * (x - ax) > 0
    return inside


def lines(points):
    mask = np.zeros((SIZE, SIZE), np.uint8)
    draw.line_pixels(mask, points)
    return mask


def solid(image, points, color):
    paint(image, polygon_mask(points), rgb8(color) // 4)
    paint(image, lines(points + points[:1]), rgb8(color))


def main():
    image = np.zeros((SIZE, SIZE, 3), np.int32)
    bx, by = BOX_AT[0] * PX, BOX_AT[1] * PX
    hx, hy = BOX_HALF[0] * PX, BOX_HALF[1] * PX
    box = [(bx - hx, by - hy), (bx + hx, by - hy), (bx + hx, by + hy), (bx - hx, by + hy)]
    solid(image, box, STATIC)
    cx, cy, r = BALL_AT[0] * PX, BALL_AT[1] * PX, BALL_R * PX
    t = np.float32(0.3926991) * np.arange(16, dtype=np.float32)
    ball = [(cx + r * np.cos(a), cy + r * np.sin(a)) for a in t]
    solid(image, ball, DYNAMIC)
    paint(image, lines([(cx, cy), (cx + r, cy)]), rgb8(DYNAMIC))
    axis = 0.4 * METRE * PX
    for px, py in ((bx, by), (cx, cy)):
        paint(image, lines([(px, py), (px + axis, py)]), rgb8((1, 0, 0)))
        paint(image, lines([(px, py), (px, py + axis)]), rgb8((0, 1, 0)))
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, "world.ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        f.write(np.ascontiguousarray(image[::-1], np.uint8).tobytes())


if __name__ == "__main__":
    main()
