#!/usr/bin/python3
"""Independent answers for the spline path deck tests, in numpy float32.

  spline_oracle.py samples N TENSION x0 y0 z0 x1 y1 z1 ...
      the open centripetal Catmull-Rom samples of the control points, N per
      span (Barry-Goldman pyramid, end points doubled), one "x y z" a line.
  spline_oracle.py ribbon WIDTH x0 y0 x1 y1 ...
      the wire's ribbon of the given samples: per sample the curve vertex,
      the offset vertex and the texture coordinate, "x y ox oy u v".
  spline_oracle.py golden OUT.ppm N WIDTH RRGGBB x0 y0 x1 y1 ...
      the wire of the control points drawn into a 64x64 frame (one unit a
      pixel, y up from the bottom, top row first in the file) by the built-in
      line shader: the ribbon's triangle strip filled at pixel centres in the
      drawing colour RRGGBB (hex), flat.
"""
import math
import sys

import numpy as np

f32 = np.float32


def span(p0, p1, p2, p3, alpha, n):
    e = f32(alpha) * f32(0.5)

    def knot(a, b):
        d = b - a
        return np.power(f32(np.dot(d, d)), e, dtype=np.float32)

    t0 = f32(0)
    t1 = max(knot(p0, p1), f32(0.0001))
    t2 = f32(t1 + max(knot(p1, p2), f32(0.0001)))
    t3 = f32(t2 + max(knot(p2, p3), f32(0.0001)))
    out = []
    for i in range(n):
        t = f32(f32(i) * (t2 - t1) / f32(n) + t1)
        a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0)
        a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1)
        a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2)
        b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0)
        b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1)
        out.append(((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1))
    return out


def curve(points, alpha, n):
    p = [np.array(q, dtype=np.float32) for q in points]
    c = len(p)
    if c == 0:
        return []
    if c == 1:
        return [p[0]]
    padded = [p[0]] + p + [p[-1]]
    out = []
    for i in range(c - 1):
        out += span(padded[i], padded[i + 1], padded[i + 2], padded[i + 3], alpha, n)
    return out + [p[-1]]


def ribbon(samples, a):
    """(curve point, offset point, direction) per sample."""
    s = [np.array(q[:2], dtype=np.float64) for q in samples]
    n = len(s)
    prev = 2 * s[0] - s[1]
    rows = []
    for i in range(n):
        cur = s[i]
        nxt = s[i + 1] if i < n - 2 else cur + (cur - prev)

        def unit(v):
            length = math.hypot(v[0], v[1])
            return v / length if length > 0 else np.zeros(2)

        d1, d2 = unit(cur - prev), unit(nxt - cur)
        theta = math.atan2(d2[1], d2[0]) - math.atan2(d1[1], d1[0])
        if theta <= 0.0001:
            off = cur + a * np.array([d1[1], -d1[0]])
        else:
            # The turn's half angle: the corner lies a / cos(half) away on
            # the bisector of the two right-hand normals.
            k = 1.0 / math.sin(math.acos(max(-1.0, min(1.0, float(np.dot(d1, d2))))))
            if theta + math.pi / 4 <= math.pi:
                k = -k
            off = cur - (d1 - d2) * k * a
        rows.append((cur, off, d1))
        prev = cur
    return rows


def golden(path, n, width, colour, points):
    rows = ribbon(curve([(x, y, 0) for x, y in points], 0.5, n), width)
    verts = []
    for cur, off, d in rows:
        verts += [cur, off]
    rgb = [int(colour[k:k + 2], 16) for k in (0, 2, 4)]
    img = np.zeros((64, 64, 3), dtype=np.uint8)
    ys, xs = np.mgrid[0:64, 0:64]
    cx, cy = xs + 0.5, 63 - ys + 0.5
    for j in range(len(verts) - 2):
        a, b, c = verts[j], verts[j + 1], verts[j + 2]
        det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])
        if abs(det) < 1e-12:
            continue
        wb = ((cx - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (cy - a[1])) / det
        wc = ((b[0] - a[0]) * (cy - a[1]) - (cx - a[0]) * (b[1] - a[1])) / det
        wa = 1 - wb - wc
        inside = (wa >= 0) & (wb >= 0) & (wc >= 0)
        for ch in range(3):
            img[..., ch][inside] = rgb[ch]
    with open(path, "wb") as out:
        out.write(b"P6\n64 64\n255\n" + img.tobytes())


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "samples":
        n, alpha = int(sys.argv[2]), float(sys.argv[3])
        v = [float(x) for x in sys.argv[4:]]
        for q in curve([v[i:i + 3] for i in range(0, len(v), 3)], alpha, n):
            print("%.9g %.9g %.9g" % tuple(q))
    elif mode == "ribbon":
        a = float(sys.argv[2])
        v = [float(x) for x in sys.argv[3:]]
        for cur, off, d in ribbon([v[i:i + 2] for i in range(0, len(v), 2)], a):
            print("%.9g %.9g %.9g %.9g %.9g %.9g" % (cur[0], cur[1], off[0], off[1], d[0], d[1]))
    elif mode == "golden":
        v = [float(x) for x in sys.argv[6:]]
        golden(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5],
               [v[i:i + 2] for i in range(0, len(v), 2)])
