# Polygon reference answers from shapely, one output line per input line.
#   P n x1 y1 ... xn yn  ->  A area ccw simple convex
#   Q x y                ->  C code boundary_distance nearest_x nearest_y
#                           (code against the last P: 0 out, 1 in, 2 within 1e-5 of the outline)
#   H n x1 y1 ...        ->  H k x1 y1 ... (convex hull corners)
import sys
from shapely.geometry import LinearRing, MultiPoint, Point, Polygon
from shapely.ops import nearest_points

poly = None
out = []
for line in open(sys.argv[1]):
    t = line.split()
    if not t:
        continue
    if t[0] == "P":
        n = int(t[1])
        pts = [(float(t[2 + 2 * i]), float(t[3 + 2 * i])) for i in range(n)]
        ring = LinearRing(pts)
        poly = Polygon(pts)
        simple = ring.is_simple
        convex = simple and abs(poly.convex_hull.area - poly.area) <= 1e-9 * max(1.0, poly.area)
        out.append("A %.12g %d %d %d" % (poly.area, 1 if ring.is_ccw else 0, 1 if simple else 0, 1 if convex else 0))
    elif t[0] == "Q":
        p = Point(float(t[1]), float(t[2]))
        d = poly.exterior.distance(p)
        q = nearest_points(poly.exterior, p)[0]
        code = 2 if d < 1e-5 else (1 if poly.contains(p) else 0)
        out.append("C %d %.12g %.12g %.12g" % (code, d, q.x, q.y))
    elif t[0] == "H":
        n = int(t[1])
        pts = [(float(t[2 + 2 * i]), float(t[3 + 2 * i])) for i in range(n)]
        h = MultiPoint(pts).convex_hull
        if h.geom_type == "Polygon":
            cs = list(h.exterior.coords)[:-1]
        elif h.geom_type == "LineString":
            cs = list(h.coords)
        else:
            cs = [(h.x, h.y)]
        out.append("H %d " % len(cs) + " ".join("%.9g %.9g" % c for c in cs))
print("\n".join(out))
