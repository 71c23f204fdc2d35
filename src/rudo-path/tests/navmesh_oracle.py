"""Checks smoothed navigation paths with shapely: the oracle of the
navigation mesh test.

Reads JSON from standard input: {"cases": [{"outer": [[x, y], ...], "holes": [...],
"path": [[x, y], ...], "corridor": [[x, y], ...]}, ...]}: the smoothed path, and the
polyline from its start through the midpoints of the portals between the
faces of the search to its end. Prints one line per case: "ok" when the
path stays inside the shape (within 1e-4), is no shorter than the straight
line between its ends and no longer than the corridor polyline; otherwise
what is wrong.
"""
import json
import math
import sys

from shapely.geometry import LineString, Point, Polygon

for case in json.load(sys.stdin)["cases"]:
    shape = Polygon(case["outer"], case["holes"])
    path = case["path"]
    problems = []
    line = LineString(path) if len(path) > 1 else None
    if line is None:
        problems.append("fewer than two points")
    else:
        if not shape.buffer(1e-4).contains(line):
            problems.append("leaves the shape")
        straight = math.dist(path[0], path[-1])
        if line.length < straight - 1e-6:
            problems.append("shorter than the straight line")
        # The funnel gives the shortest way through the corridor of faces
        # the search found, so it is no longer than the polyline through the
        # corridor's portal midpoints, which lies inside those faces.
        corridor = LineString(case["corridor"])
        if not shape.buffer(1e-4).contains(corridor):
            problems.append("the corridor polyline leaves the shape")
        bound = corridor.length
        if line.length > bound + 1e-4:
            problems.append("longer (%r) than the bound %r" % (line.length, bound))
    print("ok" if not problems else "; ".join(problems))
