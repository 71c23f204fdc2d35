# World matrices of a tree of transforms, and their inverses, in double
# precision: reads one transform per line (parent index or -1, pivot,
# location, rotation in degrees, scale, six shear values) and prints the
# 12 elements of each world matrix, column by column, then its inverse.
import sys

import numpy as np


def rot(axis, deg):
    c, s = np.cos(np.radians(deg)), np.sin(np.radians(deg))
    m = np.eye(4)
    i, j = {"x": (1, 2), "y": (2, 0), "z": (0, 1)}[axis]
    m[i, i], m[i, j], m[j, i], m[j, j] = c, -s, s, c
    return m


def translate(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m


worlds = []
for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()]
    parent = int(v[0])
    piv, loc, r, scl, h = v[1:4], v[4:7], v[7:10], v[10:13], v[13:19]
    shear = np.eye(4)
    shear[1, 0], shear[2, 0], shear[0, 1], shear[2, 1], shear[0, 2], shear[1, 2] = h
    local = (translate(loc) @ rot("z", r[2]) @ rot("y", r[1]) @ rot("x", r[0]) @ np.diag(scl + [1.0]) @ shear
             @ translate([-p for p in piv]))
    world = local if parent < 0 else worlds[parent] @ local
    worlds.append(world)
    inverse = np.linalg.inv(world)
    for m in (world, inverse):
        cols = [m[row, col] for col in range(4) for row in range(3)]
        print(" ".join("%.9g" % x for x in cols))
