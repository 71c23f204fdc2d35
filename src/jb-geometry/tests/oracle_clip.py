# Intersection areas from shapely, one output line per input line.
#   C n x1 y1 ... m x1 y1 ...  ->  R area polygons   (polygon A with polygon B)
#   L n x1 y1 ... nx ny d      ->  R area polygons   (A with the half-plane n.p + d >= 0)
import math
import sys
from shapely.geometry import Polygon
from shapely.validation import make_valid


def read_poly(t, i):
    n = int(t[i])
    pts = [(float(t[i + 1 + 2 * k]), float(t[i + 2 + 2 * k])) for k in range(n)]
    return Polygon(pts), i + 1 + 2 * n


def answer(g):
    parts = [p for p in getattr(g, "geoms", [g]) if p.geom_type == "Polygon" and p.area > 1e-9]
    return "R %.12g %d" % (sum(p.area for p in parts), len(parts))


out = []
for line in open(sys.argv[1]):
    t = line.split()
    if not t:
        continue
    a, i = read_poly(t, 1)
    if t[0] == "C":
        b, _ = read_poly(t, i)
        out.append(answer(a.intersection(b)))
    else:
        nx, ny, d = float(t[i]), float(t[i + 1]), float(t[i + 2])
        ln = math.hypot(nx, ny)
        ux, uy = nx / ln, ny / ln
        px, py = -d * nx / (ln * ln), -d * ny / (ln * ln)
        cx, cy = uy, -ux
        L = 1e4
        half = Polygon([(px - cx * L, py - cy * L), (px + cx * L, py + cy * L),
                        (px + cx * L + ux * L, py + cy * L + uy * L), (px - cx * L + ux * L, py - cy * L + uy * L)])
        out.append(answer(a.intersection(half)))
print("\n".join(out))
