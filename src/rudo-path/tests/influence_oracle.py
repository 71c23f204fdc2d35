"""Influence map updates computed independently with numpy in single
precision: the oracle of the influence map test.

usage: influence_oracle.py SEED W H STEPS DECAY EPSILON
Builds the same random field, diffusion factors and constants as the test
(values from the lines it prints first: "v", "d" and "k" rows), runs STEPS
updates and prints the current values after each one.

An update: every interior cell without a constant becomes
(D[up] V[up] + 4 V + D[down] V[down] + D[left] V[left] + D[right] V[right]) / 8
times the decay, when that is larger than epsilon in magnitude; otherwise
the cell of the buffer written keeps what it held. Cells with a constant
take it; border cells are never written. Two buffers alternate.
"""
import sys

import numpy as np

seed, w, h, steps = (int(a) for a in sys.argv[1:5])
decay, eps = np.float32(sys.argv[5]), np.float32(sys.argv[6])
rng = np.random.default_rng(seed)
v0 = (rng.integers(-40, 40, size=(h, w)) / 4).astype(np.float32)
d = (rng.integers(0, 9, size=(h, w)) / 8).astype(np.float32)
k = np.full((h, w), np.finfo(np.float32).max, dtype=np.float32)
mask = rng.random((h, w)) < 0.1
k[mask] = (rng.integers(-8, 8, size=mask.sum()) / 2).astype(np.float32)
for name, a in (("v", v0), ("d", d), ("k", k)):
    print(name, " ".join(repr(float(x)) for x in a.ravel()))
bufs = [v0.copy(), np.zeros_like(v0)]
cur = 0
for _ in range(steps):
    src, dst = bufs[cur], bufs[1 - cur]
    V, D = src, d
    inner = np.s_[1:-1, 1:-1]
    # Summed in the update's order, one single-precision addition at a time.
    e = D[:-2, 1:-1] * V[:-2, 1:-1]
    e = e + np.float32(4) * V[inner]
    e = e + D[2:, 1:-1] * V[2:, 1:-1]
    e = e + D[1:-1, :-2] * V[1:-1, :-2]
    e = e + D[1:-1, 2:] * V[1:-1, 2:]
    e = e * np.float32(0.125) * decay
    write = (e > eps) | (e < -eps)
    region = dst[inner]
    region[write] = e[write]
    const = k[inner] != np.finfo(np.float32).max
    region[const] = k[inner][const]
    dst[inner] = region
    cur = 1 - cur
    shown = np.where(k != np.finfo(np.float32).max, k, bufs[cur])
    print("s", " ".join(repr(float(x)) for x in shown.ravel()))
