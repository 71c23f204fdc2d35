#!/usr/bin/python3
"""Independent check of matrix, affine and quaternion results with numpy and
scipy's rotation tools. Reads the table written by the C++ test; prints one
line per failure and 'checked N' at the end."""
import sys

import numpy as np
from scipy.spatial.transform import Rotation, Slerp


def m4(v):
    return np.array(v, dtype=np.float64).reshape(4, 4).T


def m3(v):
    return np.array(v, dtype=np.float64).reshape(3, 3).T


def a3(v):
    """3x4 column-major affine as a 4x4 with bottom row (0, 0, 0, 1)."""
    m = np.eye(4)
    m[:3, :] = np.array(v, dtype=np.float64).reshape(4, 3).T
    return m


def close(got, want, tol):
    got = np.asarray(got, dtype=np.float64)
    want = np.asarray(want, dtype=np.float64)
    return np.all(np.abs(got - want) <= tol)


def quat_close(got_wxyz, want_xyzw, tol):
    g = np.array([got_wxyz[1], got_wxyz[2], got_wxyz[3], got_wxyz[0]])
    w = np.asarray(want_xyzw)
    return min(np.max(np.abs(g - w)), np.max(np.abs(g + w))) <= tol


def rx(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def check(kind, v):
    if kind == "m4mul":
        a, b, out = m4(v[0:16]), m4(v[16:32]), m4(v[32:48])
        tol = 1e-6 * (1 + np.abs(b) @ np.abs(a))
        return close(out, b @ a, tol)
    if kind == "m4det":
        a, det = m4(v[0:16]), v[16]
        return abs(det - np.linalg.det(a)) <= 1e-5 * (1 + abs(np.linalg.det(np.abs(a))) + np.prod(np.linalg.norm(a, axis=0)))
    if kind == "m4inv":
        a, ok, out = m4(v[0:16]), v[16], m4(v[17:33])
        if ok == 0:
            return close(out, a, 0) and abs(np.linalg.det(a)) < 1e-9
        inv = np.linalg.inv(a)
        return close(out, inv, 1e-5 * (1 + np.abs(inv).max()) * np.linalg.cond(a))
    if kind == "m3det":
        a, det = m3(v[0:9]), v[9]
        return abs(det - np.linalg.det(a)) <= 1e-5 * (1 + np.prod(np.linalg.norm(a, axis=0)))
    if kind == "m3inv":
        a, ok, out = m3(v[0:9]), v[9], m3(v[10:19])
        if ok == 0:
            return close(out, a, 0) and abs(np.linalg.det(a)) < 1e-9
        inv = np.linalg.inv(a)
        return close(out, inv, 1e-5 * (1 + np.abs(inv).max()) * np.linalg.cond(a))
    if kind == "m3mul":
        a, b, out = m3(v[0:9]), m3(v[9:18]), m3(v[18:27])
        return close(out, b @ a, 1e-6 * (1 + np.abs(b) @ np.abs(a)))
    if kind == "a3mul":
        a, b, out = a3(v[0:12]), a3(v[12:24]), a3(v[24:36])
        return close(out, b @ a, 1e-6 * (1 + np.abs(b) @ np.abs(a)))
    if kind == "a3inv":
        a, ok, out = a3(v[0:12]), v[12], a3(v[13:25])
        if ok == 0:
            return close(out, a, 0) and abs(np.linalg.det(a[:3, :3])) < 1e-9
        inv = np.linalg.inv(a)
        return close(out, inv, 1e-5 * (1 + np.abs(inv).max()) * np.linalg.cond(a))
    if kind == "a3pt":
        a, p, out = a3(v[0:12]), np.array(v[12:15] + [1.0]), v[15:18]
        want = (a @ p)[:3]
        return close(out, want, 1e-5 * (1 + np.abs(a) @ np.abs(p))[:3])
    if kind == "m4vec":
        a, p, out = m4(v[0:16]), np.array(v[16:20]), v[20:24]
        return close(out, a @ p, 1e-5 * (1 + np.abs(a) @ np.abs(p)))
    if kind == "srt":
        k, r, t, out = v[0:3], v[3:6], v[6:9], a3(v[9:21])
        want = np.eye(4)
        want[:3, :3] = rz(r[2]) @ ry(r[1]) @ rx(r[0]) @ np.diag(k)
        want[:3, 3] = t
        return close(out, want, 2e-6 * (1 + max(abs(x) for x in r)) * (1 + max(abs(x) for x in k)))
    if kind in ("rotx", "roty", "rotz"):
        ang, out = v[0], a3(v[1:13])
        want = np.eye(4)
        want[:3, :3] = {"rotx": rx, "roty": ry, "rotz": rz}[kind](ang)
        return close(out, want, 2e-6 * (1 + abs(ang)))
    if kind == "qeuler":
        ang, q = v[0:3], v[3:7]
        want = Rotation.from_euler("YZX", ang, degrees=True).as_quat()
        return quat_close(q, want, 2e-6 * (1 + max(abs(x) for x in ang) / 90))
    if kind == "qtomat":
        q, out = v[0:4], m3(v[4:13])
        want = Rotation.from_quat([q[1], q[2], q[3], q[0]]).as_matrix()
        return close(out, want, 2e-6)
    if kind == "qtoeuler":
        orig, q, out = v[0:3], v[3:7], v[7:10]
        got_rot = Rotation.from_euler("YZX", out, degrees=True).as_matrix()
        want_rot = Rotation.from_quat([q[1], q[2], q[3], q[0]]).as_matrix()
        # Away from the poles the angles themselves come back too.
        diff = (np.array(out) - np.array(orig) + 180.0) % 360.0 - 180.0
        return close(got_rot, want_rot, 1e-5) and np.all(np.abs(diff) <= 2e-3)
    if kind == "qfrommat":
        m, q = m3(v[0:9]), v[9:13]
        want = Rotation.from_matrix(m).as_quat()
        return quat_close(q, want, 2e-6) and abs(np.linalg.norm(q) - 1) < 1e-6
    if kind == "slerp":
        q0, q1, t, out = v[0:4], v[4:8], v[8], v[9:13]
        rots = Rotation.from_quat([[q0[1], q0[2], q0[3], q0[0]], [q1[1], q1[2], q1[3], q1[0]]])
        want = Slerp([0.0, 1.0], rots)([t]).as_quat()[0]
        return quat_close(out, want, 1e-5)
    if kind == "sin":
        ang, s, c = v
        return abs(s - np.sin(ang)) <= 1e-6 * (1 + abs(ang)) and abs(c - np.cos(ang)) <= 1e-6 * (1 + abs(ang))
    raise ValueError("unknown row kind " + kind)


def main():
    failures = 0
    count = 0
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            kind, vals = parts[0], [float(x) for x in parts[1:]]
            count += 1
            if not check(kind, vals):
                failures += 1
                print("FAIL", line.strip())
    print("checked", count)
    sys.exit(1 if failures else 0)


main()
