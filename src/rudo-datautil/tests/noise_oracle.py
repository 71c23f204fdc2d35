"""Values of the simplex noise, written here independently of the engine.

  noise_oracle.py SEED DIMS X Y [Z [W]] ...   (a point after each DIMS)

Instead of choosing a simplex region, this sums the kernel of every lattice
vertex in a box around the point, directly in the input space: a vertex v
of the stretched integer lattice sits at v + squish * sum(v), and
contributes (2 - d.d)^4 * (g . d) for the offset d from it while d.d < 2.
"""
import itertools
import math
import sys

MASK = (1 << 64) - 1

STRETCH = {2: -0.211324865405187, 3: -1.0 / 6, 4: -0.138196601125011}
SQUISH = {2: 0.366025403784439, 3: 1.0 / 3, 4: 0.309016994374947}
NORM = {2: 47.0, 3: 103.0, 4: 30.0}

G2 = [(5, 2), (2, 5), (-5, 2), (-2, 5), (5, -2), (2, -5), (-5, -2), (-2, -5)]


def gradients3():
    # Sign patterns in the published order: x fastest (negative first),
    # then y, then z; within one pattern the large component moves x, y, z.
    out = []
    for sz in (1, -1):
        for sy in (1, -1):
            for sx in (-1, 1):
                for big in range(3):
                    mags = [4, 4, 4]
                    mags[big] = 11
                    out.append((sx * mags[0], sy * mags[1], sz * mags[2]))
    return out


def gradients4():
    # x fastest (positive first), then y, z, w.
    out = []
    for sw in (1, -1):
        for sz in (1, -1):
            for sy in (1, -1):
                for sx in (1, -1):
                    for big in range(4):
                        mags = [1, 1, 1, 1]
                        mags[big] = 3
                        out.append((sx * mags[0], sy * mags[1], sz * mags[2], sw * mags[3]))
    return out


G3, G4 = gradients3(), gradients4()


def c_remainder(a, m):
    r = abs(a) % m
    return -r if a < 0 else r


def permutation(seed):
    seed &= MASK
    source = list(range(256))
    perm = [0] * 256
    step = lambda s: (s * 6364136223846793005 + 1442695040888963407) & MASK
    for _ in range(3):
        seed = step(seed)
    for i in range(255, -1, -1):
        seed = step(seed)
        signed = seed + 31
        signed &= MASK
        if signed >= 1 << 63:
            signed -= 1 << 64
        r = c_remainder(signed, i + 1)
        if r < 0:
            r += i + 1
        perm[i] = source[r]
        source[r] = source[i]
    return perm


def gradient(perm, v):
    dims = len(v)
    h = perm[v[0] & 255]
    for c in v[1:]:
        h = perm[(h + c) & 255]
    if dims == 2:
        return G2[(h & 14) // 2]
    if dims == 3:
        return G3[h % 24]
    return G4[(h & 252) // 4]


def noise(perm, p):
    dims = len(p)
    s = sum(p) * STRETCH[dims]
    cell = [math.floor(c + s) for c in p]
    value = 0.0
    for off in itertools.product(range(-2, 4), repeat=dims):
        v = [c + o for c, o in zip(cell, off)]
        sq = SQUISH[dims] * sum(v)
        d = [pc - (vc + sq) for pc, vc in zip(p, v)]
        attn = 2 - sum(x * x for x in d)
        if attn > 0:
            g = gradient(perm, v)
            value += attn ** 4 * sum(gc * dc for gc, dc in zip(g, d))
    return value / NORM[dims]


if __name__ == '__main__':
    args = sys.argv[1:]
    perm = permutation(int(args[0]))
    i = 1
    while i < len(args):
        dims = int(args[i])
        point = [float(x) for x in args[i + 1:i + 1 + dims]]
        print(repr(noise(perm, point)))
        i += 1 + dims
