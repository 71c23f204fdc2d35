#!/usr/bin/python3
"""Writes DQMarchingCubesCases.inc: the mesher's 256 cube cases.

Corner k of a cell sits at OFFSETS[k]; edge e joins EDGES[e] (first corner
first). For each case (bit k set: corner k above the iso level) the script
finds where the surface cuts each face of the cube, chains those cuts into
loops and fans each loop into triangles from its lowest edge.

A face with two diagonal corners inside and two outside is cut so that the
inside corners stay apart. The rule looks at the face alone, so two cells
sharing a face always cut it the same way and the surface has no cracks.
The cuts are oriented so that each triangle's right-hand normal points away
from the inside corners.

    make_cube_cases.py > DQMarchingCubesCases.inc
"""
import sys

OFFSETS = [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1), (0, 1, 0), (1, 1, 0), (1, 1, 1), (0, 1, 1)]
EDGES = [(0, 1), (1, 2), (3, 2), (0, 3), (4, 5), (5, 6), (7, 6), (4, 7), (0, 4), (1, 5), (3, 7), (2, 6)]
# Each face: its corners in order around it, and its outward normal.
FACES = []
for axis in range(3):
    for side in (0, 1):
        corners = [k for k in range(8) if OFFSETS[k][axis] == side]
        normal = [0, 0, 0]
        normal[axis] = 1 if side else -1
        FACES.append((corners, normal))


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def mid(e):
    p, q = EDGES[e]
    return [(OFFSETS[p][i] + OFFSETS[q][i]) / 2 for i in range(3)]


def edge_of(a, b):
    for e, (p, q) in enumerate(EDGES):
        if {p, q} == {a, b}:
            return e
    raise ValueError


def face_ring(corners):
    """The face's corners in cyclic order (neighbours share an edge)."""
    ring = [corners[0]]
    while len(ring) < 4:
        for c in corners:
            if c not in ring and any({ring[-1], c} == set(EDGES[e]) for e in range(12)):
                ring.append(c)
                break
    return ring


def case_triangles(case):
    inside = [bool(case >> k & 1) for k in range(8)]
    succ = {}
    for corners, normal in FACES:
        ring = face_ring(corners)
        ins = [k for k in ring if inside[k]]
        if len(ins) in (0, 4):
            continue
        # The cuts: each one cuts off a run of corners of one kind. With two
        # diagonal inside corners each inside corner is its own run.
        cuts = []
        if len(ins) == 2 and not any({ins[0], ins[1]} == set(EDGES[e]) for e in range(12)):
            for k in ins:
                i = ring.index(k)
                cuts.append(([k], edge_of(k, ring[i - 1]), edge_of(k, ring[(i + 1) % 4])))
        else:
            crossed = [edge_of(ring[i], ring[(i + 1) % 4]) for i in range(4) if inside[ring[i]] != inside[ring[(i + 1) % 4]]]
            cuts.append((ins, crossed[0], crossed[1]))
        centre = [sum(OFFSETS[k][i] for k in ring) / 4 for i in range(3)]
        for cut_off, a, b in cuts:
            inner = [sum(OFFSETS[k][i] for k in cut_off) / len(cut_off) for i in range(3)]
            d = sub(mid(b), mid(a))
            # Walking a -> b with the face seen from outside, the cut-off corners
            # lie on the right: the surface's normal then points away from them.
            if dot(cross(normal, d), sub(centre, inner)) < 0:
                a, b = b, a
            assert a not in succ
            succ[a] = b
    triangles = []
    seen = set()
    for start in sorted(succ):
        if start in seen:
            continue
        loop = [start]
        seen.add(start)
        while succ[loop[-1]] != start:
            loop.append(succ[loop[-1]])
            seen.add(loop[-1])
        low = loop.index(min(loop))
        loop = loop[low:] + loop[:low]
        for i in range(1, len(loop) - 1):
            triangles.append((loop[0], loop[i], loop[i + 1]))
    return triangles


def main():
    total = 0
    rows = []
    for case in range(256):
        tris = case_triangles(case)
        assert len(tris) <= 5, (case, tris)
        total += len(tris)
        flat = [e for t in tris for e in t] + [-1] * (16 - 3 * len(tris))
        rows.append("    {" + ", ".join("%d" % e for e in flat) + "},")
    out = sys.stdout
    out.write("// Written by make_cube_cases.py: %d triangles in all.\n" % total)
    out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
