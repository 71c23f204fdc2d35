#!/usr/bin/python3
"""Independent answers for the mesh picking test (mesh_prim_test.cpp).

Input lines: "tri ax ay az bx by bz cx cy cz" (primitives in order), then
queries "pt2 x y", "pt3 x y z" and "ray ox oy oz dx dy dz". One output line
per query: the 0-based indices hit ("hits i j ..."), the nearest crossing
("ray t x y z" or "ray none"), or "amb" when a point lies so near an edge,
or two crossings so near each other, that rounding may decide. Degenerate
triangles (repeated or collinear vertices) hold no point.

Methods (none shared with the engine): 2D containment by the signs of edge
cross products; 3D containment by least-squares barycentric coordinates of
the point against the triangle's edge vectors (numpy.linalg.lstsq), which
is the point's projection onto the plane; ray crossings by the
Moller-Trumbore determinant form in float64, t unrestricted in sign."""
import sys

import numpy as np

EPS = 1e-4


def main(path):
    tris, queries = [], []
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] == "tri":
            tris.append(np.array(w[1:10], float).reshape(3, 3))
        else:
            queries.append((w[0], np.array(w[1:], float)))
    T = np.array(tris) if tris else np.zeros((0, 3, 3))
    out = []
    for kind, q in queries:
        if kind == "pt2":
            out.append(point2(T, q))
        elif kind == "pt3":
            out.append(point3(T, q))
        else:
            out.append(ray(T, q[:3], q[3:]))
    sys.stdout.write("\n".join(out) + "\n")


def point2(T, p):
    hits = []
    for i, (a, b, c) in enumerate(T):
        d = []
        for u, v in ((a, b), (b, c), (c, a)):
            e = v[:2] - u[:2]
            cr = e[0] * (p[1] - u[1]) - e[1] * (p[0] - u[0])
            d.append(cr / max(np.hypot(*e), 1e-30))
        d = np.array(d)
        area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        if abs(area) < 1e-6:
            continue
        s = d * np.sign(area)
        if np.all(s > -EPS) and np.min(np.abs(s)) < EPS:
            return "amb"
        if np.all(s >= 0):
            hits.append(i)
    return "hits" + "".join(" %d" % i for i in hits)


def point3(T, p):
    hits = []
    for i, (a, b, c) in enumerate(T):
        if np.linalg.norm(np.cross(b - a, c - a)) < 1e-6:
            continue  # no plane: the weights are undefined, nothing is inside
        M = np.column_stack([b - a, c - a])
        (wb, wc), *_ = np.linalg.lstsq(M, p - a, rcond=None)
        w = np.array([1 - wb - wc, wb, wc])
        if np.all(w > -EPS) and np.min(np.abs(w)) < EPS:
            return "amb"
        if np.all(w >= 0):
            hits.append(i)
    return "hits" + "".join(" %d" % i for i in hits)


def ray(T, o, d):
    best = []
    for a, b, c in T:
        e1, e2 = b - a, c - a
        h = np.cross(d, e2)
        det = e1.dot(h)
        if abs(det) < 1e-12:
            continue
        s = o - a
        u = s.dot(h) / det
        qv = np.cross(s, e1)
        v = d.dot(qv) / det
        t = e2.dot(qv) / det
        w = np.array([1 - u - v, u, v])
        if np.all(w > -EPS) and np.min(np.abs(w)) < EPS:
            return "amb"
        if np.all(w >= 0):
            best.append(t)
    if not best:
        return "ray none"
    best.sort()
    if len(best) > 1 and best[1] - best[0] < 1e-3:
        return "amb"
    t = best[0]
    x = o + t * d
    return "ray %.9g %.9g %.9g %.9g" % (t, x[0], x[1], x[2])


if __name__ == "__main__":
    main(sys.argv[1])
