#!/usr/bin/python3
"""Writes the golden images of the deck pixel tests (data/decks/*.ppm, 64x64,
top row first), one per deck kind.

Each golden is computed here from the scene's own numbers, not from the
engine: world units equal pixels, y up, pixel (i, j) from the bottom left
covering [i, i+1] x [j, j+1]; a pixel is lit when its centre lies inside a
shape. Textured quads map their rectangle linearly onto their UV rectangle
and show the texel containing the centre's UV (image row 0 at v = 0), with
texel edges on whole pixels so that no sample is ambiguous. Gradients blend
their two stops linearly along their axis.

Run it with /usr/bin/python3 (numpy); the test reads the .ppm files. The
scene parameters are kept in step with deck_goldens_test.cpp."""
import math
import os

import numpy as np

SIZE = 64
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "decks")

RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)
# The 2 x 2 texture of the textured scenes: row 0 red, green; row 1 blue, white.
TEX2 = [[RED, GREEN], [BLUE, WHITE]]
# The 4 x 4 texture of the quad grid: texel (c, r) coloured by its place.
TEX4 = [[(60 * c + 40, 60 * r + 40, 200 if (c + r) % 2 else 40) for c in range(4)] for r in range(4)]


def centres():
    c = np.arange(SIZE) + 0.5
    return np.meshgrid(c, c)  # x, y of each pixel centre; row index j from the bottom


def image():
    return np.zeros((SIZE, SIZE, 3), dtype=np.uint8)


def textured_quad(img, rect, uv, tex):
    """Model rect (x0, y0, x1, y1) with (x0, y0) at uv (u0, v0) and (x1, y1) at (u1, v1)."""
    x, y = centres()
    x0, y0, x1, y1 = rect
    inside = (x >= min(x0, x1)) & (x < max(x0, x1)) & (y >= min(y0, y1)) & (y < max(y0, y1))
    u = uv[0] + (x - x0) / (x1 - x0) * (uv[2] - uv[0])
    v = uv[1] + (y - y0) / (y1 - y0) * (uv[3] - uv[1])
    h, w = len(tex), len(tex[0])
    cols = np.clip(np.floor(u * w).astype(int), 0, w - 1)
    rows = np.clip(np.floor(v * h).astype(int), 0, h - 1)
    colours = np.array(tex, dtype=np.uint8)[rows, cols]
    img[inside] = colours[inside]


def convex(img, points, colour):
    x, y = centres()
    inside = np.ones(x.shape, dtype=bool)
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    s = 1 if area > 0 else -1
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        inside &= s * ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) >= 0
    img[inside] = colour


def gradient():
    # Vertical, rect (8, 0, 56, 48) at (0, 8): red at position 0, blue at 1; y = 8 + 48 * position.
    img = image()
    x, y = centres()
    inside = (x >= 8) & (x < 56) & (y >= 8) & (y < 56)
    t = (y - 8) / 48.0
    for c, (a, b) in enumerate(zip(RED, BLUE)):
        img[..., c][inside] = np.round(a * (1 - t) + b * t)[inside]
    return img


def section():
    # Centre (32, 32), radius 28, width 12, 0 to 90 degrees in 9 segments of 10.
    img = image()
    for i in range(9):
        a, b = math.radians(10 * i), math.radians(10 * (i + 1))
        pts = [(32 + 16 * math.cos(a), 32 + 16 * math.sin(a)), (32 + 28 * math.cos(a), 32 + 28 * math.sin(a)),
               (32 + 28 * math.cos(b), 32 + 28 * math.sin(b)), (32 + 16 * math.cos(b), 32 + 16 * math.sin(b))]
        convex(img, pts, WHITE)
    return img


def trail():
    # Pairs (8 k, 20)-(8 k, 44) pushed for k = 0 .. 6 with subdivisions 1: the
    # pushes from the fourth on each add the pair of the push before, so the
    # spans run from x 16 (push 2) to 40 (push 5).
    img = image()
    convex(img, [(16, 20), (40, 20), (40, 44), (16, 44)], WHITE)
    return img


def tiled_quad():
    # Tile rect (0, 0, 8, 8) over the whole texture, the prop at (8, 8) scaled (2.5, 2):
    # columns at 8, 16 and a half column at 24 .. 28 cut to half the texture.
    img = image()
    for c, (x0, x1, u1) in enumerate([(8, 16, 1.0), (16, 24, 1.0), (24, 28, 0.5)]):
        for y0 in (8, 16):
            textured_quad(img, (x0, y0, x1, y0 + 8), (0, 0, u1, 1), TEX2)
    return img


def quad_grid():
    # A 4 x 4 grid of 10-unit cells at (12, 12), tiles set on the diagonal and at (3, 0):
    # each cell shows its own texel of TEX4 (uv rect (0, 0, 1, 1)).
    img = image()
    for c, r in [(0, 0), (1, 1), (2, 2), (3, 3), (3, 0)]:
        x0, y0 = 12 + 10 * c, 12 + 10 * r
        textured_quad(img, (x0, y0, x0 + 10, y0 + 10), (c / 4, r / 4, (c + 1) / 4, (r + 1) / 4), TEX4)
    return img


def stretch_patch_ex():
    # Rect (0, 0, 16, 16); columns 0.25 fixed, 0.5 stretching and tiling, 0.25 fixed;
    # one fixed row; uv rect (0, 1, 1, 0) (the default: v from 1 at the bottom).
    # At (4, 20) scaled (3.25, 1): borders of 4, the middle 52 - 8 = 44 wide as
    # 5 tiles of 8 and a half tile of 4.
    img = image()
    x = 4
    textured_quad(img, (x, 20, x + 4, 36), (0, 1, 0.25, 0), TEX2)
    x += 4
    for k in range(5):
        textured_quad(img, (x, 20, x + 8, 36), (0.25, 1, 0.75, 0), TEX2)
        x += 8
    textured_quad(img, (x, 20, x + 4, 36), (0.25, 1, 0.5, 0), TEX2)
    x += 4
    textured_quad(img, (x, 20, x + 4, 36), (0.75, 1, 1, 0), TEX2)
    return img


def masked_sprite():
    # Four sprites over the whole texture at (8 + 14 k, 24) .. (+10, +16), groups
    # 0, 1, 65, 2; the instance masks group 1: sprites 1 and 2 are not drawn.
    img = image()
    for k in (0, 3):
        x0 = 8 + 14 * k
        textured_quad(img, (x0, 24, x0 + 10, 40), (0, 1, 1, 0), TEX2)
    return img


def geometry():
    # A filled red rect (6, 6)-(30, 26) and a filled green circle at (44, 40) of radius 14 (32 steps).
    img = image()
    convex(img, [(6, 6), (30, 6), (30, 26), (6, 26)], RED)
    rim = [(44 + 14 * math.cos(math.pi + 2 * math.pi * i / 32), 40 + 14 * math.sin(math.pi + 2 * math.pi * i / 32))
           for i in range(32)]
    convex(img, rim, GREEN)
    return img


def save(name, img):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        f.write(img[::-1].tobytes())  # top row first


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, make in [("gradient", gradient), ("section", section), ("trail", trail), ("tiled_quad", tiled_quad),
                       ("quad_grid", quad_grid), ("stretch_patch_ex", stretch_patch_ex),
                       ("masked_sprite", masked_sprite), ("geometry", geometry)]:
        save(name + ".ppm", make())


main()
