#!/usr/bin/python3
"""Steering formulas written out again, independently of the engine, for the
formula test (behaviour_oracle_test.cpp).

Reads one JSON case per line (agent state, limiter, behaviour parameters,
targets or neighbours) from the file named by argv[1] and prints one JSON
answer per line: [ok, linear x, linear y, linear z, angular]. Paths go
through shapely (its project / interpolate) for open paths; loops wrap the
distance by hand.
"""
import json
import math
import sys

from shapely.geometry import LineString, Point

FLT_MAX = 3.4028234663852886e38


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def mul(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def length(a):
    return math.sqrt(dot(a, a))


class Lim:
    def __init__(self, v):
        self.speed, self.aspeed, self.acc, self.aacc = v

    def full(self, v):
        n = length(v)
        return mul(v, self.acc / n) if n > 0 else [0.0, 0.0, 0.0]

    def clamp(self, v):
        n = length(v)
        return mul(v, self.acc / n) if n > self.acc else v

    def clamp_angular(self, a):
        return max(-self.aacc, min(self.aacc, a))


def ttt(c):
    return c["ttt"] if c["ttt"] > 0 else c["step"]


def answer(ok, lin=(0.0, 0.0, 0.0), ang=0.0):
    return [ok, lin[0], lin[1], lin[2], ang]


def reach(c, lim, orient):
    e = orient - c["rot"]
    e = e - math.floor(e / 360.0) * 360.0
    if e > 180.0:
        e -= 360.0
    a = abs(e)
    desired = 0.0
    if not c["tol"] >= a and a > 0:
        desired = lim.aspeed * (a / c["decel"] if c["decel"] >= a else 1.0) * (e / a)
    return lim.clamp_angular((desired - c["w"]) / ttt(c) / c["step"])


def heading_deg(d):
    return math.degrees(math.atan2(d[1], d[0]))


def line_path(points, loop, q, offset):
    """Point at (distance of the nearest point + offset) along the path."""
    ring = points + [points[0]] if loop else points
    line = LineString([(p[0], p[1]) for p in ring])
    total = line.length
    s = line.project(Point(q[0], q[1])) + offset
    if loop:
        s = s % total
    else:
        s = max(0.0, min(total, s))
    p = line.interpolate(s)
    return [p.x, p.y, 0.0]


def solve(c):
    k = c["kind"]
    lim = Lim(c["lim"])
    own, vel = c["loc"], c["vel"]
    if k == "seek":
        return answer(True, lim.full(sub(c["target"], own)))
    if k == "flee":
        return answer(True, lim.full(sub(own, c["target"])))
    if k == "arrive":
        to = sub(c["target"], own)
        dist = length(to)
        if dist <= c["tol"]:
            a = mul(vel, -1.0 / c["step"])
        else:
            speed = lim.speed
            r = dist - c["tol"]
            if r <= c["decel"]:
                speed *= r / c["decel"]
            desired = mul(to, speed / dist)
            a = mul(sub(desired, vel), 1.0 / ttt(c) / c["step"])
        return answer(True, lim.clamp(a))
    if k in ("pursue", "evade"):
        to = sub(c["target"], own)
        t = c["maxpred"]
        v2 = dot(vel, vel)
        if v2 > 0 and t * t > dot(to, to) / v2:
            t = math.sqrt(dot(to, to) / v2)
        predicted = add(c["target"], mul(vel, t))
        d = sub(predicted, own) if k == "pursue" else sub(own, predicted)
        return answer(True, lim.full(d))
    if k == "match":
        return answer(True, lim.clamp(mul(sub(c["tvel"], vel), 1.0 / ttt(c))))
    nb = c.get("nb", [])
    if k == "separation":
        if not nb:
            return answer(False)
        acc = [0.0, 0.0, 0.0]
        for n in nb:
            away = sub(own, n[0:3])
            d2 = dot(away, away)
            if d2 == 0:
                continue
            strength = min(c["decay"] / d2, 1.0) * lim.acc
            acc = add(acc, mul(away, strength / math.sqrt(d2)))
        return answer(True, acc)
    if k == "cohesion":
        if not nb:
            return answer(False)
        centre = [sum(n[i] for n in nb) / len(nb) for i in range(3)]
        return answer(True, lim.full(sub(centre, own)))
    if k == "alignment":
        if not nb:
            return answer(False)
        return answer(True, [sum(n[3 + i] for n in nb) / len(nb) for i in range(3)])
    if k == "avoid":
        best_t, first = FLT_MAX, None
        for n in nb:
            p = sub(n[0:3], own)
            v = sub(n[3:6], vel)
            s = dot(v, v)
            if s == 0:
                continue
            t = -dot(p, v) / s
            if t <= 0 or t >= best_t:
                continue
            dist = length(p)
            sep = dist - math.sqrt(s) * t
            if sep > c["radius"] + n[6]:
                continue
            best_t, first = t, (n, p, v, sep, dist)
        if first is None:
            return answer(False)
        n, p, v, sep, dist = first
        if sep <= 0 or dist < c["radius"] + n[6]:
            rel = sub(n[0:3], own)
        else:
            rel = add(p, mul(v, best_t))
        return answer(True, lim.full(mul(rel, -1.0)))
    if k == "reach":
        return answer(True, ang=reach(c, lim, c["orient"]))
    if k == "face":
        d = sub(c["target"], own)
        if dot(d, d) == 0:
            return answer(False)
        return answer(True, ang=reach(c, lim, heading_deg(d)))
    if k == "wander":
        h = math.radians(c["rot"])
        heading = [math.cos(h), math.sin(h), 0.0]
        b = math.radians(c["rot"] + c["worient"])
        point = add(add(own, mul(heading, c["offset"])), mul([math.cos(b), math.sin(b), 0.0], c["wradius"]))
        if c["face"]:
            d = sub(point, own)
            ang = reach(c, lim, heading_deg(d)) if dot(d, d) > 0 else 0.0
            return answer(True, lim.full(heading), ang)
        return answer(True, lim.full(sub(point, own)))
    if k == "constant":
        m, step = c["modes"], c["step"]
        lin, ang = [0.0, 0.0, 0.0], 0.0
        if m & 2:
            lin = lim.clamp(c["la"])
        elif m & 1:
            lin = lim.clamp(mul(sub(c["lv"], vel), 1.0 / step))
        elif m & 4:
            s = length(vel)
            if s != 0:
                lin = lim.clamp(mul(vel, (c["ls"] - s) / step / s))
        if m & 16:
            ang = lim.clamp_angular(c["aa"])
        elif m & 8:
            ang = lim.clamp_angular((c["av"] - c["w"]) / step)
        elif m & 32:
            target = c["as"] if c["w"] >= 0 else -c["as"]
            ang = lim.clamp_angular((target - c["w"]) / step)
        return answer(True, lin, ang)
    if k == "pathfollow":
        target = line_path(c["points"], c["loop"], own, c["offset"])
        return answer(True, lim.full(sub(target, own)))
    if k == "rayavoid":
        best, kept = FLT_MAX, None
        for hit in c["hits"]:
            if not hit[0]:
                continue
            d = dot(sub(own, hit[1:4]), sub(own, hit[1:4]))
            if d < best:
                best, kept = d, hit
        if kept is None:
            return answer(False)
        target = add(kept[1:4], mul(kept[4:7], c["radius"] + c["dist"]))
        return answer(True, lim.full(sub(target, own)))
    raise ValueError("unknown kind " + k)


def main():
    with open(sys.argv[1]) as cases:
        for line in cases:
            if line.strip():
                print(json.dumps(solve(json.loads(line))))


if __name__ == "__main__":
    main()
