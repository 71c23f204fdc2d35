#!/usr/bin/python3
"""Checks the collision world's primitive-pair answers against shapely.

Each input line: kindA kindB, then for each side its primitive (box: six
numbers min xyz max xyz; quad: eight corner numbers; rect: xMin yMin xMax
yMax) and its matrix (m0 m1 m3 m4 m9 m10: x' = m0 x + m3 y + m9,
y' = m1 x + m4 y + m10), then the engine's answer: calc (0/1), returned
(0/1), reports (count), status, xMin yMin xMax yMax of the reported bounds.

Expected: boxes compare as stored (no matrix), intervals closed, and report
nothing; quads overlap as shapely's closed polygons do (touching counts),
and with calc the bounds are those of the intersection; every other pair
reports nothing. Prints "mismatches N" and then the first mismatches, and
the number of non-quad pairs that do overlap geometrically."""
import sys

from shapely.geometry import Polygon

TOL = 1e-4


def transform(points, m):
    return [(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]) for x, y in points]


def read_side(kind, vals):
    if kind == 'box':
        return ('box', vals[:6]), vals[6:]
    if kind == 'quad':
        pts = [(vals[i], vals[i + 1]) for i in range(0, 8, 2)]
        return ('quad', pts), vals[8:]
    x0, y0, x1, y1 = vals[:4]
    return ('rect', [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]), vals[4:]


def world_polygon(prim, m):
    kind, data = prim
    if kind == 'box':
        x0, y0, _, x1, y1, _ = data
        pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        return Polygon(pts)  # boxes take no matrix
    return Polygon(transform(data, m))


def main():
    mismatches = []
    geometric_non_quad = 0
    quad_overlaps = 0
    quad_apart = 0
    lines = open(sys.argv[1]).read().split('\n')
    for n, line in enumerate(lines):
        if not line.strip():
            continue
        words = line.split()
        ka, kb = words[0], words[1]
        vals = [float(w) for w in words[2:]]
        a, vals = read_side(ka, vals)
        ma, vals = vals[:6], vals[6:]
        b, vals = read_side(kb, vals)
        mb, vals = vals[:6], vals[6:]
        calc, returned, reports, status = int(vals[0]), int(vals[1]), int(vals[2]), int(vals[3])
        bounds = vals[4:8]
        pa, pb = world_polygon(a, ma), world_polygon(b, mb)
        meets = pa.intersects(pb)
        near = pa.exterior.distance(pb.exterior) < TOL and pa.intersection(pb).area < TOL
        if ka == 'box' and kb == 'box':
            da, db = a[1], b[1]
            want = all(da[i] <= db[i + 3] and db[i] <= da[i + 3] for i in range(3))
            ambiguous = any(abs(da[i] - db[i + 3]) < TOL or abs(db[i] - da[i + 3]) < TOL for i in range(3))
            if (returned != want and not ambiguous) or reports != 0:
                mismatches.append('%d box pair: engine %d/%d, shapely %d' % (n, returned, reports, want))
        elif ka == 'quad' and kb == 'quad':
            if near:
                continue
            quad_overlaps += meets
            quad_apart += not meets
            if reports != (1 if meets else 0) or returned != (1 if meets else 0):
                mismatches.append('%d quad pair: engine %d reports, shapely %d' % (n, reports, meets))
            elif meets and calc:
                x0, y0, x1, y1 = pa.intersection(pb).bounds
                if max(abs(bounds[0] - x0), abs(bounds[1] - y0), abs(bounds[2] - x1), abs(bounds[3] - y1)) > TOL:
                    mismatches.append('%d bounds: engine %s, shapely %s' % (n, bounds, (x0, y0, x1, y1)))
                point = abs(x1 - x0) < TOL and abs(y1 - y0) < TOL
                if status != (0 if point else 2):
                    mismatches.append('%d bounds status %d' % (n, status))
            elif meets and status != 0:
                mismatches.append('%d status %d without calc' % (n, status))
        else:
            geometric_non_quad += meets and not near
            if reports != 0 or returned != 0:
                mismatches.append('%d %s/%s pair reported' % (n, ka, kb))
    print('mismatches %d' % len(mismatches))
    print('quad overlaps %d apart %d' % (quad_overlaps, quad_apart))
    print('non-quad geometric overlaps %d' % geometric_non_quad)
    for m in mismatches[:20]:
        print(m)


main()
