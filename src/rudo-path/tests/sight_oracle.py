"""Line of sight on a cell map, in exact rational arithmetic: the oracle of
the path grid's sight test.

usage: sight_oracle.py FILE. FILE holds "W H" then H rows of W characters
("#" blocked, "." open) and then lines "x1 y1 x2 y2" (0-based cells). Prints
per query "1" (seen), "0" (not seen) or "tie" when the line passes exactly
half-way between two cells somewhere (where single-precision rounding, not
geometry, decides).

The line from cell centre to cell centre is followed along its major axis
(columns when |dx| > |dy|, else rows); at each step the cell nearest the
line is taken (the minor coordinate plus one half, truncated toward zero:
rounded half up inside the map, where coordinates are not negative). A step that changes
the minor coordinate passes the corner between the two cells beside the
line: it is blocked when both of them are. Any blocked cell on the way, the
target included, blocks the sight; the start cell is never tested. Cells
outside the map are blocked.
"""
import sys
from fractions import Fraction as F
from math import floor


def main():
    lines = open(sys.argv[1]).read().split("\n")
    w, h = map(int, lines[0].split())
    rows = lines[1 : 1 + h]

    def blocked(x, y):
        return not (0 <= x < w and 0 <= y < h) or rows[y][x] == "#"

    out = []
    for q in lines[1 + h :]:
        if not q.strip():
            continue
        x1, y1, x2, y2 = map(int, q.split())
        if (x1, y1) == (x2, y2):
            out.append("1")
            continue
        dx, dy = x2 - x1, y2 - y1
        cols = dx * dx > dy * dy
        a1, a2, b1 = (x1, x2, y1) if cols else (y1, y2, x1)
        slope = F(dy, dx) if cols else F(dx, dy)
        step = 1 if (dx if cols else dy) > 0 else -1
        cell = (lambda a, b: blocked(a, b)) if cols else (lambda a, b: blocked(b, a))
        pa, pb = a1, b1
        result = None
        a = a1
        while result is None:
            a += step
            exact = (a - a1) * slope + b1
            if exact - floor(exact) == F(1, 2):
                result = "tie"
                break
            b = int(exact + F(1, 2))  # toward zero, as the grid's rule says
            if b != pb and cell(pa, b) and cell(a, pb):
                result = "0"
            elif cell(a, b):
                result = "0"
            elif a == a2:
                result = "1"
            pa, pb = a, b
        out.append(result)
    print("\n".join(out))


main()
