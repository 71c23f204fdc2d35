# Sort-order oracle: reads records (x y z priority key per line) and a list
# of modes with their scales, and prints for each mode the stable order
# numpy gives for the key rule of that mode, evaluated in float32.
import sys

import numpy as np

def sortable(f):
    bits = np.asarray(f, dtype=np.float32).view(np.uint32)
    return np.where(bits & 0x80000000, bits ^ 0xFFFFFFFF, bits ^ 0x80000000).astype(np.uint32)

def main(path):
    lines = open(path).read().split("\n")
    n = int(lines[0])
    rec = np.array([[float(v) for v in l.split()] for l in lines[1:1 + n]], dtype=np.float64)
    x, y, z = (rec[:, i].astype(np.float32) for i in range(3))
    p = rec[:, 3].astype(np.int64)
    key = rec[:, 4].astype(np.uint64)
    for line in lines[1 + n:]:
        if not line.strip():
            continue
        mode, sx, sy, sz, sp = line.split()
        mode = int(mode)
        sx, sy, sz, sp = (np.float32(v) for v in (sx, sy, sz, sp))
        s = np.float32(-1.0 if mode & 0x80000000 else 1.0)
        rule = mode & 0x7FFFFFFF
        with np.errstate(over="ignore"):
            if rule == 2:
                k = sortable(s * (((y * y - sy * sy) + (x * x - sx * sx)) + (z * z - sz * sz)))
            elif rule == 3:
                k = (key if s > 0 else (np.uint64(1 << 32) - key) % np.uint64(1 << 32)).astype(np.uint64)
            elif rule == 4:
                k = ((p * int(s)) % (1 << 32)) ^ 0x80000000
            elif rule in (5, 6, 7):
                k = sortable(s * (x, y, z)[rule - 5])
            elif rule == 8:
                k = sortable(s * ((((sx * x) + (sy * y)) + (sz * z)) + p.astype(np.float32) * sp))
            else:
                k = np.zeros(n, dtype=np.uint64)
        order = np.argsort(np.asarray(k, dtype=np.uint64), kind="stable")
        print(" ".join(str(i) for i in order))

main(sys.argv[1])
