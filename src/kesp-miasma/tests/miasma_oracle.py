#!/usr/bin/env python3
"""Independent model of the miasma field, checked against a trace.

The trace (written by miasma_oracle_test.cpp) holds the seed, the field's
location, the view rectangle and, per step, the operations applied, then
what the field held after the update and the draw's animation. This script
replays the operations on its own model and compares every value:

- The generator is SFMT-19937, written here from its published recurrence
  and parameters (156 128-bit words, POS1 122, SL1 18, SL2 1 byte, SR1 11,
  SR2 1 byte, the masks and the parity words), and checked against the
  published first outputs for seed 1234 before anything else.
- Every rule of the field in float32 (numpy), with the double-precision
  steps where the rules name them.

Exact: spore counts, positions, sizes, phases, birth times, values, clean
timers, inside flags, events, which spores are drawn. Within a tolerance
(relative 1e-4, absolute 1e-4): levels, scales and the drawn matrices, as
the pulse uses the single-precision sine of the C library on one side and
numpy's on the other.

Prints "steps N" and exits 0 when everything matches; else prints the first
mismatches and exits 1.
"""
import math
import sys

import numpy as np

F = np.float32
M32 = 0xFFFFFFFF

# --- SFMT-19937 --------------------------------------------------------------

N, POS1, SL1, SL2, SR1, SR2 = 156, 122, 18, 1, 11, 1
MSK = (0xDFFFFFEF, 0xDDFECB7F, 0xBFFAFFFF, 0xBFFFFFF6)
PARITY = (0x00000001, 0x00000000, 0x00000000, 0x13C9E684)


class Sfmt:
    def __init__(self, seed):
        s = [0] * (N * 4)
        s[0] = seed & M32
        for i in range(1, N * 4):
            s[i] = (1812433253 * (s[i - 1] ^ (s[i - 1] >> 30)) + i) & M32
        self.s = s
        self.idx = N * 4
        self.certify()

    def certify(self):
        inner = 0
        for i in range(4):
            inner ^= self.s[i] & PARITY[i]
        for sh in (16, 8, 4, 2, 1):
            inner ^= inner >> sh
        if inner & 1:
            return
        for i in range(4):
            work = 1
            for _ in range(32):
                if work & PARITY[i]:
                    self.s[i] ^= work
                    return
                work <<= 1

    def w128(self, i):
        s = self.s
        return s[4 * i] | s[4 * i + 1] << 32 | s[4 * i + 2] << 64 | s[4 * i + 3] << 96

    def regenerate(self):
        s = self.s
        mask128 = (1 << 128) - 1
        r1, r2 = self.w128(N - 2), self.w128(N - 1)
        for i in range(N):
            a = self.w128(i)
            b = self.w128((i + POS1) % N)
            x = (a << (SL2 * 8)) & mask128
            y = r1 >> (SR2 * 8)
            r = a ^ x ^ y
            for k in range(4):
                bk = (b >> (32 * k)) & M32
                dk = (r2 >> (32 * k)) & M32
                word = ((bk >> SR1) & MSK[k]) ^ ((dk << SL1) & M32)
                r ^= word << (32 * k)
            for k in range(4):
                s[4 * i + k] = (r >> (32 * k)) & M32
            r1, r2 = r2, r

    def next(self):
        if self.idx >= N * 4:
            self.regenerate()
            self.idx = 0
        v = self.s[self.idx]
        self.idx += 1
        return v

    def unit(self):
        return self.next() / 4294967295.0


def check_generator():
    g = Sfmt(1234)
    got = [g.next() for _ in range(5)]
    want = [3440181298, 1564997079, 1510669302, 2930277156, 1452439940]
    if got != want:
        print("SFMT self-check failed:", got)
        sys.exit(1)
    # Past the first regeneration too: stays a permutation-free stream (no
    # published value here; the check above covers the recurrence).
    for _ in range(2000):
        g.next()


# --- the field ---------------------------------------------------------------


class Spore:
    def __init__(self):
        self.pos = [F(0), F(0)]
        self.size = F(0)
        self.phase = F(0)
        self.birth = F(0)
        self.level = F(0)
        self.scale = F(0)


class Cell:
    def __init__(self, key, w, h):
        self.key = key
        self.centre = [F(F(key[0]) * w), F(F(key[1]) * h)]
        self.locked = 0
        self.value = 0
        self.timer = F(0)
        self.spores = []


class Field:
    def __init__(self, seed, loc, transforms=(True, True, False)):
        """`transforms`: per target, whether it has a transform."""
        self.rng = Sfmt(seed)
        self.cells = {}
        self.targets = [dict(t=t, inside=0, was=0, local=[F(0), F(0)], world=[F(0), F(0)]) for t in transforms]
        self.loc = loc
        self.p = dict(CellWidth=F(50), CellHeight=F(50), Density=F(1), ReactionRangeMin=F(50),
                      ReactionRangeMax=F(100), MinCellStrength=F(0), CleanFadeSpeed=F(0.25))
        self.time = F(0)
        self.period = F(3)
        self.events = []

    def range(self, a, b):
        span = float(F(F(b) - F(a)))
        return F(float(F(a)) + span * self.rng.unit())

    def affirm(self, key):
        if key not in self.cells:
            self.cells[key] = Cell(key, self.p["CellWidth"], self.p["CellHeight"])
        return self.cells[key]

    def set_cell(self, key, value, delay):
        c = self.affirm(key)
        c.timer = F(-1)
        if c.locked or value == c.value:
            return
        c.value = value
        n = int(F(self.range(2, 5) * self.p["Density"]))
        c.spores = []
        for _ in range(max(n, 0)):
            s = Spore()
            u1, u2 = self.rng.unit(), self.rng.unit()
            dx = F((u1 - 0.5) * float(self.p["CellWidth"]))
            dy = F((u2 - 0.5) * float(self.p["CellHeight"]))
            s.pos = [F(c.centre[0] + dx), F(c.centre[1] + dy)]
            s.size = self.range(0.5, 1)
            s.phase = self.range(0, 3.1415)
            s.birth = F(F(self.range(0, 0.5) + self.time) + F(delay))
            c.spores.append(s)

    def clean_cell(self, key, duration):
        c = self.cells.get(key)
        if c is not None and c.value > 0:
            c.timer = F(F(duration) + F(1))

    def update(self, step):
        self.time = F(float(self.time) + step)
        for i, t in enumerate(self.targets):
            if t["inside"] != t["was"]:
                t["was"] = t["inside"]
                if t["t"]:
                    self.events.append(("enter " if t["inside"] else "exit ") + str(i))
        if self.p["CleanFadeSpeed"] > 0:
            d = F(float(self.p["CleanFadeSpeed"]) * step)
            for c in self.cells.values():
                if c.timer > 0:
                    c.timer = F(c.timer - d)

    def animate(self, rect, render_time):
        for t in self.targets:
            if t["t"]:
                t["local"] = [F(t["world"][0] - self.loc[0]), F(t["world"][1] - self.loc[1])]
            t["inside"] = 0
        tt = F(F(F(render_time / self.period) * F(3.1415927)) * F(0.5))
        rmin, rmax = self.p["ReactionRangeMin"], self.p["ReactionRangeMax"]
        span = F(rmax - rmin)
        drawn = []
        for key in sorted(self.cells):
            c = self.cells[key]
            cx, cy = c.centre
            if not (rect[0] < cx < rect[1] and rect[2] < cy < rect[3]):
                continue
            cleaning = c.timer > 0
            fading = cleaning and float(c.timer) < 0.2
            live = not cleaning and c.value > 0
            nearest = F(-1)
            for t in self.targets:
                if not t["t"]:
                    continue
                dx, dy = F(cx - t["local"][0]), F(cy - t["local"][1])
                d = np.sqrt(F(F(dx * dx) + F(dy * dy)))
                if nearest < 0 or d < nearest:
                    nearest = d
                if live and not t["inside"]:
                    t["inside"] = 1 if d < 20 else 0
            for i, s in enumerate(c.spores):
                sn = np.sin(F(tt + s.phase))
                pulse = F(sn * sn)
                reaction = F(0)
                if nearest < 100:
                    over = max(F(0), F(nearest - rmin))
                    if span > 0:
                        ratio = F(over / span)
                    else:
                        ratio = F(1) if over > 0 else F(0)
                    reaction = F(F(1) - min(ratio, F(1)))
                goal = max(self.p["MinCellStrength"], reaction)
                if goal > s.level:
                    s.level = F(F(F(0.5) * s.level) + F(F(0.5) * goal))
                else:
                    s.level = F(F(F(0.05) * goal) + F(F(0.95) * s.level))
                intensity = F(F(F(0.3) * pulse) + F(F(0.7) * s.level))
                if fading:
                    intensity = F(float(intensity) * (0.01 + 0.39 * self.rng.unit()))
                elif cleaning:
                    intensity = F(intensity * F(0.02))
                age = F(F(render_time) - s.birth)
                wanted = F(0)
                if age > 0:
                    grow = min(F(max(F(0), F(age - F(0.2))) / F(0.4)), F(1))
                    a1 = F(age - F(1))
                    bump = max(F(0), F(F(1) - F(a1 * a1)))
                    wanted = F(F(F(F(intensity * s.size) * F(20)) + F(0.5)) * F(F(F(0.5) * bump) + grow))
                s.scale = F(s.scale + F(F(wanted - s.scale) * F(0.3)))
                if s.scale < 0.2:
                    continue
                drawn.append((key, i, matrix(s, float(age), self.loc)))
        return drawn


def matrix(s, age, loc):
    """T * Rz(age / 2) * Ry(45) * Rx(0) * S(scale), column-major 3x4."""
    k = float(s.scale)
    ry, rz = 45.0, age * 0.5
    cy, sy, cz, sz = math.cos(ry), math.sin(ry), math.cos(rz), math.sin(rz)
    rot_z = np.array([[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]])
    rot_y = np.array([[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]])
    m = rot_z @ rot_y * k
    t = [float(loc[0]) + float(s.pos[0]), float(loc[1]) + float(s.pos[1]), float(loc[2]) - float(s.pos[1])]
    return [m[0, 0], m[1, 0], m[2, 0], m[0, 1], m[1, 1], m[2, 1], m[0, 2], m[1, 2], m[2, 2]] + t


# --- trace -------------------------------------------------------------------


class Mismatch(Exception):
    pass


def main(path):
    check_generator()
    lines = [ln.split() for ln in open(path) if ln.strip()]
    pos = 0
    field = None
    rect = None
    steps = 0
    errors = []

    def err(msg):
        errors.append("step %d: %s" % (steps - 1, msg))
        if len(errors) >= 20:
            raise Mismatch()

    def exact(what, got, want):
        if got != want:
            err("%s: engine %r, model %r" % (what, got, want))

    def near(what, got, want):
        if not abs(float(got) - float(want)) <= 1e-4 + 1e-4 * abs(float(want)):
            err("%s: engine %r, model %r" % (what, got, want))

    seed = loc = None
    try:
        while pos < len(lines):
            w = lines[pos]
            pos += 1
            kind = w[0]
            if kind == "seed":
                seed = int(w[1])
            elif kind == "field":
                loc = (F(float(w[1])), F(float(w[2])), F(0))
                field = Field(seed, loc)
            elif kind == "rect":
                rect = [F(float(v)) for v in w[1:5]]
            elif kind == "step":
                steps += 1
                dt = float(w[2])
                # The operations, then the update, then the draw.
                while lines[pos][0] == "op":
                    o = lines[pos][1:]
                    pos += 1
                    if o[0] == "setCell":
                        field.set_cell((int(o[1]), int(o[2])), int(o[3]), F(float(o[4])))
                    elif o[0] == "cleanCell":
                        field.clean_cell((int(o[1]), int(o[2])), F(float(o[3])))
                    elif o[0] == "lockCell":
                        field.affirm((int(o[1]), int(o[2]))).locked = int(o[3])
                    elif o[0] == "removeCell":
                        field.cells.pop((int(o[1]), int(o[2])), None)
                    elif o[0] == "removeCol":
                        field.cells = {k: c for k, c in field.cells.items() if k[0] != int(o[1])}
                    elif o[0] == "removeRow":
                        field.cells = {k: c for k, c in field.cells.items() if k[1] != int(o[1])}
                    elif o[0] == "param":
                        field.p[o[1]] = F(float(o[2]))
                    elif o[0] == "target":
                        field.targets[int(o[1])]["world"] = [F(float(o[2])), F(float(o[3]))]
                    else:
                        raise SystemExit("unknown op " + o[0])
                field.events = []
                field.update(dt)
                drawn = field.animate(rect, field.time)
                got_events = []
                while pos < len(lines) and lines[pos][0] == "event":
                    got_events.append(" ".join(lines[pos][1:]))
                    pos += 1
                exact("events", got_events, field.events)
                exact("time", F(float(lines[pos][1])), field.time)
                pos += 1
                for i, t in enumerate(field.targets):
                    g = lines[pos]
                    pos += 1
                    exact("target %d inside" % i, (int(g[1]), int(g[2])), (t["inside"], t["was"]))
                    if t["t"]:
                        exact("target %d local" % i, [F(float(g[3])), F(float(g[4]))], t["local"])
                got_keys = []
                while pos < len(lines) and lines[pos][0] == "cell":
                    g = lines[pos]
                    pos += 1
                    key = (int(g[1]), int(g[2]))
                    got_keys.append(key)
                    c = field.cells.get(key)
                    n = int(g[8])
                    if c is None:
                        err("cell %r not in the model" % (key,))
                        pos += n
                        continue
                    exact("cell %r value, locked" % (key,), (int(g[3]), int(g[4])), (c.value, c.locked))
                    exact("cell %r centre" % (key,), [F(float(g[5])), F(float(g[6]))], c.centre)
                    exact("cell %r timer" % (key,), F(float(g[7])), c.timer)
                    exact("cell %r spores" % (key,), n, len(c.spores))
                    for i in range(n):
                        g = lines[pos]
                        pos += 1
                        if i >= len(c.spores):
                            continue
                        s = c.spores[i]
                        v = [F(float(x)) for x in g[1:]]
                        exact("cell %r spore %d seeds" % (key, i), v[:5], s.pos + [s.size, s.phase, s.birth])
                        near("cell %r spore %d level" % (key, i), v[5], s.level)
                        near("cell %r spore %d scale" % (key, i), v[6], s.scale)
                exact("cells", got_keys, sorted(field.cells))
                got_drawn = []
                while pos < len(lines) and lines[pos][0] == "drawn":
                    got_drawn.append(lines[pos][1:])
                    pos += 1
                exact("drawn spores", [(int(g[0]), int(g[1]), int(g[2])) for g in got_drawn],
                      [(k[0], k[1], i) for k, i, _ in drawn])
                for g, (k, i, m) in zip(got_drawn, drawn):
                    for j in range(12):
                        near("cell %r spore %d matrix %d" % (k, i, j), float(g[3 + j]), m[j])
            else:
                raise SystemExit("unknown line " + kind)
    except Mismatch:
        pass
    if errors:
        print("\n".join(errors))
        return 1
    print("steps %d" % steps)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
