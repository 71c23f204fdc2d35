"""Checks a convex partition with shapely: the oracle of the partition test.

Reads JSON from standard input: {"cases": [{"outer": [[x, y], ...], "holes": [[[x, y], ...], ...],
"pieces": [[[x, y], ...], ...]}, ...]}. Prints one line per case: "ok" when the
pieces are convex, counter-clockwise, do not overlap (their areas add up to
the area of their union) and their union is the outer polygon minus the
holes; otherwise what is wrong.
"""
import json
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def convex_ccw(points):
    n = len(points)
    for i in range(n):
        (ax, ay), (bx, by), (cx, cy) = points[i - 1], points[i], points[(i + 1) % n]
        if (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) < -1e-9:
            return False
    return Polygon(points).exterior.is_ccw


for case in json.load(sys.stdin)["cases"]:
    shape = Polygon(case["outer"], case["holes"])
    pieces = [Polygon(p) for p in case["pieces"]]
    problems = []
    if not all(convex_ccw(p) for p in case["pieces"]):
        problems.append("a piece is not convex and counter-clockwise")
    union = unary_union(pieces)
    total = sum(p.area for p in pieces)
    if abs(total - union.area) > 1e-6 * max(1.0, shape.area):
        problems.append("pieces overlap: %r vs %r" % (total, union.area))
    if union.symmetric_difference(shape).area > 1e-6 * max(1.0, shape.area):
        problems.append("union differs from the shape by %r" % union.symmetric_difference(shape).area)
    print("ok" if not problems else "; ".join(problems))
