#!/usr/bin/python3
"""The metaball field's surface crossings, computed with numpy over the
whole grid, for marching_cubes_test.cpp.

The field (a sum over balls of a quintic falloff of half the distance,
between the radii w/n and 3w/n), its corners at (i * 2/n - 1) with the two
lowest and the highest layer of each axis held at 0, and the points where
the iso level 0.5 crosses a grid edge by linear interpolation from the
edge's lower corner. No case table is involved: these are the vertices any
correct mesh of the surface must have.

A corner within 1e-5 of the iso value makes the case ill-posed (single and
double precision may put it on either side): the script then fails.

Input file: the resolution n on the first line, then one ball per line
(x y z w). Output file: the number of cells the surface crosses, then one
crossing point per line (x y z).

    mc_oracle.py balls.txt crossings.txt
"""
import sys

import numpy as np


def main():
    lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
    n = int(lines[0][0])
    balls = np.array([[float(v) for v in l] for l in lines[1:]], dtype=np.float64).reshape(-1, 4)
    inner = min(max(1.0 / n, 0.0), 1.0)
    outer = min(max(3.0 / n, 1.0 / n), 1.0)
    cell = 2.0 / n
    idx = np.arange(n + 1)
    a, b, c = np.meshgrid(idx, idx, idx, indexing="ij")
    pts = np.stack([a * cell - 1.0, b * cell - 1.0, c * cell - 1.0], axis=-1)
    field = np.zeros(a.shape)
    for x, y, z, w in balls:
        d = 0.5 * np.linalg.norm(pts - np.array([x, y, z]), axis=-1)
        r0, r1 = w * inner, w * outer
        t = np.clip((d - r0) / (r1 - r0), 0.0, 1.0)
        field += 1.0 - (6 * t**5 - 15 * t**4 + 10 * t**3)
    live = (a > 1) & (a < n) & (b > 1) & (b < n) & (c > 1) & (c < n)
    field = np.where(live, field, 0.0)
    if np.any(np.abs(field - 0.5) < 1e-5):
        sys.exit("a corner has the iso value itself: move the balls")
    inside = field > 0.5

    # Cells with corners on both sides.
    corners = [inside[i:n + i, j:n + j, k:n + k] for i in (0, 1) for j in (0, 1) for k in (0, 1)]
    count = sum(corners)
    mixed = int(np.count_nonzero((count > 0) & (count < 8)))

    out = [str(mixed)]
    for axis in range(3):
        lo = [slice(0, n + 1)] * 3
        hi = [slice(0, n + 1)] * 3
        lo[axis] = slice(0, n)
        hi[axis] = slice(1, n + 1)
        vp, vq = field[tuple(lo)], field[tuple(hi)]
        cross = (vp > 0.5) != (vq > 0.5)
        for i, j, k in zip(*np.nonzero(cross)):
            p = np.array([i, j, k], dtype=np.float64)
            t = (0.5 - vp[i, j, k]) / (vq[i, j, k] - vp[i, j, k])
            p[axis] += t
            q = p * cell - 1.0
            out.append("%.7f %.7f %.7f" % tuple(q))
    open(sys.argv[2], "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
