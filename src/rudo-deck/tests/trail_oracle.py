# The strip a trail deck draws, worked out with numpy from the pushes alone:
# reads "init points lifetime subdivisions", "uv u0 vNew u1 vOld", then
# "push x0 y0 x1 y1", "step seconds" and "draw" lines, and prints for each
# "draw" a line with the vertex count followed by x y u v of every vertex.
#
# The model: every span ever made is kept in one growing list with its
# time; the live spans are the last `capacity` of those not dropped by
# expiry (which only ever removes from the old end), so no ring arithmetic
# is shared with the engine. The curve is the Catmull-Rom matrix form.
import sys

import numpy as np

CR = 0.5 * np.array([[0, 2, 0, 0], [-1, 0, 1, 0], [2, -5, 4, -1], [-1, 3, -3, 1]], dtype=np.float64)


def catmull_rom(p, t):
    """p: 4 x 2 control points (oldest first); the point at t in [0, 1] between p[1] and p[2]."""
    return np.array([1, t, t * t, t * t * t]) @ CR @ p


def main():
    spans = []  # (first xy, second xy, time)
    dropped = 0
    capacity = 0
    lifetime = 1.0
    subdivisions = 2
    clock = np.float32(0)
    last_push = np.float32(0)
    history = []
    uv = (0.0, 0.0, 1.0, 1.0)
    out = []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == "init":
            capacity = int(w[1]) * int(w[3])
            lifetime, subdivisions = float(w[2]), int(w[3])
            spans, dropped, history = [], 0, []
            clock = last_push = np.float32(0)
        elif w[0] == "uv":
            uv = tuple(float(v) for v in w[1:5])
        elif w[0] == "step":
            clock = np.float32(float(clock) + float(w[1]))
            while dropped < len(spans) and not (np.float32(spans[dropped][2]) + np.float32(lifetime) > clock):
                dropped += 1
        elif w[0] == "push":
            prev, last_push = last_push, clock
            history.append(np.array([float(v) for v in w[1:5]]))
            if len(history) < 4 or capacity == 0:
                continue
            h = np.array(history[-4:])
            for i in range(1, subdivisions):
                t = i / subdivisions
                a = catmull_rom(h[:, 0:2], t)
                b = catmull_rom(h[:, 2:4], t)
                spans.append((a, b, t * (float(clock) - float(prev)) + float(prev)))
            spans.append((h[2, 0:2], h[2, 2:4], float(clock)))
            # A full ring overwrites its oldest span.
            dropped = max(dropped, len(spans) - capacity)
        elif w[0] == "draw":
            live = spans[dropped:]
            if len(live) < 2:
                out.append("0")
                continue
            t_old, t_new = live[0][2], live[-1][2]
            u0, v_new, u1, v_old = uv
            words = [str(2 * len(live))]
            for k in range(len(live) - 1, -1, -1):
                a, b, t = live[k]
                share = (t - t_old) / (t_new - t_old) if t_new != t_old else k / (len(live) - 1)
                v = share * (v_new - v_old) + v_old
                words += ["%.9g %.9g %.9g %.9g" % (a[0], a[1], u0, v), "%.9g %.9g %.9g %.9g" % (b[0], b[1], u1, v)]
            out.append(" ".join(words))
    print("\n".join(out))


main()
