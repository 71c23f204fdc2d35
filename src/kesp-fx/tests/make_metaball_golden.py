#!/usr/bin/python3
"""Expected frame of the metaball scene of fx_pixels_test.cpp.

Independent of the engine's mesher: it replays the particles from the
scene's description (two particles from (-X0, Y) and (X0, -Y) moving toward
each other at speed V, a step of DT, single-precision Euler steps as a
particle state without forces takes them) and evaluates the metaball field
the Part describes (a sum over balls at a hundredth of the particle
positions, weight 1, of a quintic falloff of half the distance between the
radii 1/n and 3/n) at each pixel centre of a 64x64 window whose clip space
is the mesher's space (x, y from -1 to 1). The surface's outline there is
where the field at z = 0 crosses 0.5, each ball's field being largest in
its own plane.

Output: 64 rows (top first) of 64 cells: "1" inside, "0" outside, "-" when
the field crosses 0.5 within BAND pixels (the mesh's flat facets and
linear interpolation may put the edge there).

    make_metaball_golden.py n steps golden.txt
"""
import sys

import numpy as np

f32 = np.float32
SIZE = 64
X0, Y, V, DT = 70.0, 6.0, 90.0, 1.0 / 30.0
BAND = 1.5


def positions(steps):
    pts = [[f32(-X0), f32(Y), f32(V)], [f32(X0), f32(-Y), f32(-V)]]
    dt = f32(DT)
    for _ in range(steps):
        for p in pts:
            p[0] = f32(p[0] + f32(p[2] * dt))
    return [(float(p[0]) * 0.01, float(p[1]) * 0.01) for p in pts]


def field(n, balls, x, y):
    inner, outer = 1.0 / n, 3.0 / n
    total = np.zeros_like(x)
    for bx, by in balls:
        d = 0.5 * np.hypot(x - bx, y - by)
        t = np.clip((d - inner) / (outer - inner), 0.0, 1.0)
        total += 1.0 - (6 * t**5 - 15 * t**4 + 10 * t**3)
    return total


def main():
    n, steps, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    balls = positions(steps)
    col = np.arange(SIZE)
    px, py = np.meshgrid(col, col)
    x = (px + 0.5) / 32.0 - 1.0
    y = 1.0 - (py + 0.5) / 32.0
    inside = field(n, balls, x, y) > 0.5
    near = np.zeros_like(inside)
    r = BAND / 32.0
    for ang in np.linspace(0, 2 * np.pi, 24, endpoint=False):
        near |= (field(n, balls, x + r * np.cos(ang), y + r * np.sin(ang)) > 0.5) != inside
    rows = []
    for j in range(SIZE):
        rows.append(" ".join("-" if near[j, i] else ("1" if inside[j, i] else "0") for i in range(SIZE)))
    open(out, "w").write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
