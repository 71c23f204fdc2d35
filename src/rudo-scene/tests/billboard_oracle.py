# Billboard matrices computed with numpy from the view's matrices: reads
# cases (a name, then name/16-number lines: L the local-to-world matrix, P
# the pivot, the view matrices by id and W the world-to-window matrix) and
# prints, per case, the six mode matrices in storage order (column-major).
import sys

import numpy as np

def mat(values):
    return np.array(values, dtype=np.float64).reshape(4, 4).T

def then(a, b):  # a first, then b (column vectors)
    return b @ a

def T(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m

def Rz(a):
    m = np.eye(4)
    m[0, 0], m[1, 0], m[0, 1], m[1, 1] = np.cos(a), np.sin(a), -np.sin(a), np.cos(a)
    return m

def point(m, p, divide):
    v = m @ np.array([p[0], p[1], p[2], 1.0])
    return v[:3] / v[3] if divide else v

def compass_angle(u):
    n = np.hypot(u[0], u[1])
    ux, uy = u[0] / n, u[1] / n
    a = np.pi if uy <= -1 else 0.0 if uy >= 1 else np.arccos(uy)
    return a, ux

def modes(c):
    M, p = c["L"], c["P"][:3]
    t = M[:3, 3]
    out = [M]
    # normal: L then the view's rotation, the pivot kept in place
    R = np.eye(4)
    R[:3, :3] = c[17][:3, :3]
    Lm = M.copy()
    Lm[:3, 3] = 0
    RL = R @ Lm
    n = RL.copy()
    n[:3, 3] = t + M[:3, :3] @ p - RL[:3, :3] @ p
    out.append(n)
    # ortho
    v = point(c[5], t, False)[:3]
    cl = point(c[3], v, True)
    q = point(c[12], cl, False)
    V = c[5].copy()
    V[:3, 3] = [q[0], q[1], 0]
    out.append(then(then(then(Lm, V), c[0]), c[23]))
    # compass
    a, ux = compass_angle(c[17][:3, 1])
    angle = a if ux < 0 else -a
    b = then(then(T(-p), Rz(angle)), T(p))
    r = then(Lm, b)
    r[:, 3] = M[:, 3]
    out.append(r)
    # compass scale
    V = np.linalg.inv(c[5])
    a, ux = compass_angle(V[:3, 1])
    angle = np.copysign(1.0, M[1, 1]) * a
    if ux < 0:
        angle = -angle
    w = (c[11] @ np.append(t, 1.0))[3]
    sx = w * np.linalg.norm(c[0][:3, 0]) / np.linalg.norm(c[3][:3, 0])
    sy = w * np.linalg.norm(c[3][:3, 1] * 0 + c[0][:3, 1]) / np.linalg.norm(c[3][:3, 1])
    S = np.diag([sx, sy, 1.0, 1.0])
    b = then(then(then(T(-p), Rz(-angle)), S), T(p))
    out.append(then(b, M))
    # screen: window units at the origin's window position
    P = c["W"]
    m2 = M.copy()
    m2[:3, 3] = point(P, t, True)
    out.append(then(m2, np.linalg.inv(P)))
    return out

def main(path):
    cases, cur = [], None
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] == "case":
            cur = {}
            cases.append(cur)
            continue
        key = words[0]
        key = int(key) if key.isdigit() else key
        cur[key] = mat([float(v) for v in words[1:17]]) if key != "P" else np.array([float(v) for v in words[1:4]])
    for c in cases:
        for m in modes(c):
            print(" ".join("%.9g" % v for v in m.T.reshape(16)))

main(sys.argv[1])
