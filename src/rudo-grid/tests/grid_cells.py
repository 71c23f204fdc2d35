"""Which cell lies under a point, from each grid shape's geometry, in exact
rational arithmetic: the independent oracle of the point-to-cell tests.

usage: grid_cells.py SHAPE CELL_W CELL_H SEED COUNT
SHAPE: rect, oblique, diamond, hex, axial. Prints one line per point:
"px py x y" (more "x y" pairs when the point lies on the border of several
cells and the border rule is not fixed by the geometry). Points are dyadic
(k / 64 of a cell and some on edges), so they are exact floats.

Geometry of the cells (u = px / w, v = py / h):
- rect: the unit square [x, x+1) x [y, y+1).
- oblique: a parallelogram: y <= v < y+1 and x <= u - (v - y) < x+1.
- diamond / hex (staggered): odd rows shifted right by half a cell; each
  shape is centred in its row's rectangle and two rows tall. A diamond
  reaches the rectangle's left and right edges; a regular flat-topped hexagon
  spans 2/12 .. 10/12 of the width with its top edge over 4/12 .. 8/12 (the
  tile that initHexGrid lays out). A point on
  a shape's border belongs to the rectangle's own cell, then the row above.
- axial: pointy-topped hexagons w wide and h tall, centre of cell (x, y) at
  ((x - y/2 + 1/2) w, (1/2 + 3/4 y) h).
"""
import random
import sys
from fractions import Fraction as F
from math import floor


def staggered_inside(shape, cx, cy, u, v):
    # Offsets from the centre in cell widths (a) and row heights (b).
    a = abs(u - cx)
    b = abs(v - cy)
    if shape == "diamond":
        return a / F(1, 2) + b / 1 <= 1
    if a <= F(2, 12):
        return b <= 1
    if a <= F(4, 12):
        return b <= (F(4, 12) - a) * 6
    return False


def staggered(shape, u, v):
    y = floor(v)
    shift = F(1, 2) if y % 2 else 0
    x = floor(u - shift)

    def centre(cx, cy):
        return cx + F(1, 2) + (F(1, 2) if cy % 2 else 0), cy + F(1, 2)

    own = centre(x, y)
    if staggered_inside(shape, own[0], own[1], u, v):
        return [(x, y)]
    for dy in (1, -1):
        for dx in (-1, 0, 1):
            c = centre(x + dx, y + dy)
            if staggered_inside(shape, c[0], c[1], u, v):
                return [(x + dx, y + dy)]
    raise SystemExit("no cell for %s %s" % (u, v))


def axial(u, v):
    found = []
    y0 = floor((v - F(1, 2)) / F(3, 4))
    for y in range(y0 - 2, y0 + 3):
        x0 = floor(u + F(y, 2) - F(1, 2))
        for x in range(x0 - 2, x0 + 3):
            a = abs(u - (x - F(y, 2) + F(1, 2)))
            b = abs(v - (F(1, 2) + F(3, 4) * y))
            if a <= F(1, 2) and b <= F(1, 2) - a / 2:
                found.append((x, y))
    return found


def cells(shape, u, v):
    if shape == "rect":
        return [(floor(u), floor(v))]
    if shape == "oblique":
        y = floor(v)
        return [(floor(u - (v - y)), y)]
    if shape in ("diamond", "hex"):
        return staggered(shape, u, v)
    return axial(u, v)


def main():
    shape, w, h, seed, count = sys.argv[1], F(sys.argv[2]), F(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    rng = random.Random(seed)
    points = []
    for _ in range(count):
        points.append((F(rng.randint(-200, 600), 64), F(rng.randint(-200, 600), 64)))
    # Points on cell edges, in cell units relative to a random rectangle.
    for _ in range(count // 2):
        x, y = rng.randint(-2, 8), rng.randint(-2, 8)
        shift = F(1, 2) if (shape in ("diamond", "hex") and y % 2) else 0
        kind = rng.randint(0, 3)
        if kind == 0:  # a vertical rectangle edge
            du, dv = F(0), F(rng.randint(0, 63), 64)
        elif kind == 1:  # a horizontal rectangle edge
            du, dv = F(rng.randint(0, 63), 64), F(0)
        elif shape == "oblique":  # the diagonal
            du = F(rng.randint(0, 63), 64)
            dv = du
        elif shape == "diamond":  # a slanted edge: |fu/2 - 1| + |fv|/2 = 1 over the outer quarters
            fu = F(rng.randint(0, 31), 32)
            fv = fu if kind == 2 else -fu
            du, dv = fu / 4, (fv + 1) / 2
        elif shape == "hex":  # a slanted edge between 2/12 and 3/12
            d = F(rng.choice(range(44, 65, 4)), 256)
            fu = 12 * d
            fv = (fu - 2) if kind == 2 else -(fu - 2)
            du, dv = d, (fv + 1) / 2
        else:
            du, dv = F(rng.randint(0, 63), 64), F(rng.randint(0, 63), 64)
        points.append(((x + shift + du) * w, (y + dv) * h))
    out = []
    for px, py in points:
        cs = cells(shape, px / w, py / h)
        out.append("%r %r %s" % (float(px), float(py), " ".join("%d %d" % c for c in cs)))
    print("\n".join(out))


main()
