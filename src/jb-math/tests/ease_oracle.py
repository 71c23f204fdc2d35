#!/usr/bin/python3
"""A second, separately written implementation of the 33 ease curves in
numpy float32 (double where the curve is defined in double), checked against
the table the C++ test writes. Pure-float modes must match bit for bit; the
modes that go through sin/cos/pow may differ by one float ulp."""
import math
import sys

import numpy as np

F = np.float32


def p4(x):
    return x * x * x * x


def p8(x):
    y = p4(x)
    return y * y


def p16(x):
    y = p8(x)
    return y * y


def smooth(t, power):
    s = F(2) * t
    if t < F(0.5):
        return F(0.5) * power(s)
    return F(0.5) * (F(2) - power(s - F(2)))


def bounce(t):
    k = F(7.5625)
    if t < F(0.36363637):
        return k * (t * t)
    if t < F(0.72727275):
        d = t - F(0.54545456)
        return k * (d * d) + F(0.75)
    if t < F(0.90909094):
        d = t - F(0.8181818)
        return k * (d * d) + F(0.9375)
    d = t - F(0.95454544)
    return k * (d * d) + F(0.984375)


TWO_PI = 6.283185307179586


def curve(mode, t):
    t = F(t)
    one = F(1)
    u = t - one
    if mode == 0:
        return one - p4(u)
    if mode == 1:
        return p4(t)
    if mode == 2:
        return one - p16(u)
    if mode == 3:
        return p16(t)
    if mode == 4:
        return smooth(t, p16)
    if mode == 5:
        return curve(4, p4(t))
    if mode == 6:
        return F(0) if t < one else one
    if mode == 7:
        return t
    if mode == 8:
        return one - p8(u)
    if mode == 9:
        return p8(t)
    if mode == 10:
        return smooth(t, p8)
    if mode == 11:
        return curve(10, p4(t))
    if mode == 12:
        return smooth(t, p4)
    if mode == 13:
        return curve(12, p4(t))
    if mode == 14:
        return one - u * u
    if mode == 15:
        return t * t
    if mode == 16:
        return smooth(t, lambda x: x * x)
    if mode == 17:
        return curve(16, p4(t))
    if mode == 18:
        return F(math.sin(float(t) * (math.pi / 2)))
    if mode == 19:
        return one - F(math.cos(float(t) * (math.pi / 2)))
    if mode == 20:
        return F(0.5) - F(0.5) * F(math.cos(float(t) * math.pi))
    if mode == 21:
        return np.sqrt(one - u * u)
    if mode == 22:
        return one - np.sqrt(one - t * t)
    if mode == 23:
        s = F(2) * t
        if t < F(0.5):
            return F(0.5) - F(0.5) * np.sqrt(one - s * s)
        v = s - F(2)
        return F(0.5) + F(0.5) * np.sqrt(one - v * v)
    if mode == 24:
        return bounce(t)
    if mode == 25:
        return one - bounce(one - t)
    if mode == 26:
        s = F(2) * t
        if t < F(0.5):
            return F(0.5) * curve(25, s)
        return F(0.5) * bounce(s - one) + F(0.5)
    if mode in (27, 28, 29):
        if t == F(0):
            return F(0)
        if t == one:
            return one
        if math.isnan(t):
            return F(math.nan)
        if mode == 27:
            ang = float(t - F(0.075)) * TWO_PI / float(F(0.3))
            return F(math.sin(ang) * math.pow(2.0, float(t) * -10.0) + 1.0)
        if mode == 28:
            ang = float(u - F(0.075)) * TWO_PI / float(F(0.3))
            return F(-float(np.power(F(2), F(10) * u)) * math.sin(ang))
        s = F(2) * t
        g = s - one
        ang = float(g - F(0.1125)) * TWO_PI / float(F(0.45))
        if s < one:
            return F(-0.5 * math.pow(2.0, float(g) * 10.0) * math.sin(ang))
        return F(0.5 * math.pow(2.0, float(g) * -10.0) * math.sin(ang) + 1.0)
    if mode == 30:
        return (u * u) * (F(2.70158) * u + F(1.70158)) + one
    if mode == 31:
        return (t * t) * (F(2.70158) * t - F(1.70158))
    if mode == 32:
        s = F(2) * t
        if s < one:
            return F(0.5) * (s * s) * (F(3.5949094) * s - F(2.5949094))
        v = s - F(2)
        return F(0.5) * (v * v) * (F(3.5949094) * v + F(2.5949094)) + one
    return F(0)


def curve_w(mode, t, w):
    t = F(t)
    return (curve(mode, t) - t) * F(w) + t


def interp(mode, a, b, t):
    a, b, t = F(a), F(b), F(t)
    if mode == 6:
        return a if t < F(1) else b
    return curve(mode, t) * (b - a) + a


def interp_w(mode, a, b, t, w):
    a, b = F(a), F(b)
    return curve_w(mode, t, w) * (b - a) + a


TRANSCENDENTAL = {18, 19, 20, 27, 28, 29}


def same(got, want, mode, scale):
    """scale bounds how much one ulp of the curve can move the result (the
    span b - a of an interpolation, 1 for a bare curve)."""
    got, want = F(got), F(want)
    if np.isnan(got) or np.isnan(want):
        return bool(np.isnan(got) and np.isnan(want))
    if got == want:
        return True
    if mode in TRANSCENDENTAL:
        tol = float(np.spacing(abs(want))) + 2 * scale * float(np.spacing(F(1)))
        return abs(float(got) - float(want)) <= tol
    return False


def main():
    count = failures = 0
    with np.errstate(all="ignore"):
        for line in open(sys.argv[1]):
            p = line.split()
            if not p:
                continue
            kind, mode, v = p[0], int(float(p[1])), [float(x) for x in p[2:]]
            scale = 1.0
            if kind == "c":
                want = curve(mode, v[0])
            elif kind == "cw":
                want = curve_w(mode, v[0], v[1])
                scale = abs(v[1]) + 1
            elif kind == "i":
                want = interp(mode, v[0], v[1], v[2])
                scale = abs(v[1] - v[0]) + 1
            elif kind == "iw":
                want = interp_w(mode, v[0], v[1], v[2], v[3])
                scale = (abs(v[1] - v[0]) + 1) * (abs(v[3]) + 1)
            else:
                raise ValueError(kind)
            count += 1
            if not same(v[-1], want, mode, scale):
                failures += 1
                print("FAIL", line.strip(), "want %.9g" % want)
    print("checked", count)
    sys.exit(1 if failures else 0)


main()
