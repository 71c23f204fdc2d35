#!/usr/bin/python3
"""Checks quad overlap, point containment and the overlap rectangle against
shapely. Rows:
  overlap ax0 ay0 .. ax3 ay3 bx0 .. by3 result
  contains x0 y0 .. x3 y3 px py result
  irect  ax0 .. by3 found xMin yMin xMax yMax
"""
import sys

from shapely.geometry import Point, Polygon


def quad(v):
    return Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])])


def main():
    count = fails = 0
    for line in open(sys.argv[1]):
        p = line.split()
        if not p:
            continue
        kind, v = p[0], [float(x) for x in p[1:]]
        ok = True
        if kind == "overlap":
            a, b = quad(v[0:8]), quad(v[8:16])
            # Quads that only just touch or miss may go either way in float.
            borderline = a.distance(b) < 1e-4 and a.intersection(b).area < 1e-6
            ok = borderline or (v[16] != 0) == a.intersects(b)
        elif kind == "contains":
            q, pt = quad(v[0:8]), Point(v[8], v[9])
            ok = q.exterior.distance(pt) < 1e-5 or (v[10] != 0) == q.contains(pt)
        elif kind == "irect":
            a, b = quad(v[0:8]), quad(v[8:16])
            inter = a.intersection(b)
            found = v[16] != 0
            if inter.area < 1e-6 and a.distance(b) < 1e-4 and (inter.is_empty or inter.area == 0 or not found):
                ok = True  # touching only: either answer is fine
            elif inter.is_empty:
                ok = not found
            else:
                x0, y0, x1, y1 = inter.bounds
                ok = found and all(abs(g - w) <= 1e-4 * (1 + abs(w)) for g, w in zip(v[17:21], (x0, y0, x1, y1)))
        else:
            raise ValueError(kind)
        count += 1
        if not ok:
            fails += 1
            print("FAIL", line.strip())
    print("checked", count)
    sys.exit(1 if fails else 0)


main()
