# Area oracle for polygon sets, from shapely; one output line per input line.
#   B op m <poly>... m <poly>... k x y ...  -> area pieces flags   (op: and not or xor on the unions)
#   C <poly> <poly>                         -> area pieces         (intersection of two polygons)
#   L <poly> nx ny d                        -> area pieces         (polygon with the half-plane n.p + d >= 0)
#   W rule m <poly>...                      -> area                (area covered under a winding rule: odd, nonzero)
# A <poly> is: n x1 y1 ... xn yn. Flags: per point "1" inside, "0" outside, "-" within 1e-3 of the boundary.
import sys
from functools import reduce
from shapely.geometry import Polygon, Point, box
from shapely.ops import unary_union


def poly(t, i):
    n = int(t[i])
    pts = [(float(t[i + 1 + 2 * k]), float(t[i + 2 + 2 * k])) for k in range(n)]
    return Polygon(pts).buffer(0), i + 1 + 2 * n


def polys(t, i):
    m = int(t[i])
    i += 1
    out = []
    for _ in range(m):
        p, i = poly(t, i)
        out.append(p)
    return out, i


def pieces(g):
    return [p for p in getattr(g, "geoms", [g]) if p.geom_type == "Polygon" and p.area > 1e-9]


out = []
for line in open(sys.argv[1]):
    t = line.split()
    if not t:
        continue
    if t[0] == "B":
        op = t[1]
        a, i = polys(t, 2)
        b, i = polys(t, i)
        ua, ub = unary_union(a), unary_union(b)
        r = {"and": ua.intersection(ub), "not": ua.difference(ub), "or": ua.union(ub),
             "xor": ua.symmetric_difference(ub)}[op]
        k = int(t[i])
        i += 1
        flags = []
        for j in range(k):
            p = Point(float(t[i + 2 * j]), float(t[i + 2 * j + 1]))
            if r.boundary.distance(p) < 1e-3:
                flags.append("-")
            else:
                flags.append("1" if r.contains(p) else "0")
        out.append("%.9g %d %s" % (r.area, len(pieces(r)), "".join(flags) or "."))
    elif t[0] == "C":
        a, i = poly(t, 1)
        b, _ = poly(t, i)
        r = a.intersection(b)
        out.append("%.9g %d" % (sum(p.area for p in pieces(r)), len(pieces(r))))
    elif t[0] == "L":
        a, i = poly(t, 1)
        nx, ny, d = float(t[i]), float(t[i + 1]), float(t[i + 2])
        minx, miny, maxx, maxy = a.bounds
        big = box(minx - 10, miny - 10, maxx + 10, maxy + 10)
        # The kept half of the box: corners and the line's crossings of the edges.
        cs = list(big.exterior.coords)[:-1]
        half = []
        for k in range(4):
            p, q = cs[k], cs[(k + 1) % 4]
            dp, dq = nx * p[0] + ny * p[1] + d, nx * q[0] + ny * q[1] + d
            if dp >= 0:
                half.append(p)
            if (dp < 0) != (dq < 0):
                s = dp / (dp - dq)
                half.append((p[0] + (q[0] - p[0]) * s, p[1] + (q[1] - p[1]) * s))
        r = a.intersection(Polygon(half)) if len(half) >= 3 else Polygon()
        out.append("%.9g %d" % (sum(p.area for p in pieces(r)), len(pieces(r))))
    elif t[0] == "W":
        rule = t[1]
        ps, _ = polys(t, 2)
        if rule == "odd":
            r = reduce(lambda x, y: x.symmetric_difference(y), ps, Polygon())
        else:
            r = unary_union(ps)
        out.append("%.9g" % r.area)
print("\n".join(out))
