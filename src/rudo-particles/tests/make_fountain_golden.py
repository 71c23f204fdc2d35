#!/usr/bin/python3
"""Expected frame of the fountain scene of particle_pixels_test.cpp.

Independent of the engine's particle code: it replays the scene from its
description (a timed emitter at (0, -20) pushing 2 particles every 0.1 s
with angles 60-120 degrees and speeds 25-35, gravity (0, -30), a term of
2 s, a render program that draws a 2x2 sprite coloured (1, t, 0, 1)),
with single-precision arithmetic like the engine, and rasterises the
sprites by pixel centres on a 64x48 window of one unit per pixel, the
origin at the centre, y up.

Input: a file of the generator's 15-bit draws after the test's seed, one
per line (the random source is the only thing taken from the engine).
Output: 48 rows of 64 pixels, each "r,g,b" or "-" where a sprite edge
passes within 0.05 px of the pixel centre (the rasteriser may go either
way there).

    make_fountain_golden.py draws.txt golden.txt
"""
import sys

import numpy as np

f32 = np.float32
W, H = 64, 48
STEPS = 30
DT = f32(1.0 / 30.0)
MARGIN = 0.05


def main():
    draws = [int(line) for line in open(sys.argv[1]) if line.strip()]
    it = iter(draws)

    def rnd(a, b):
        a, b = f32(a), f32(b)
        if a == b:
            return a
        return f32(f32(next(it)) / f32(32767.0)) * (b - a) + a

    particles = []  # [age, x, y, vx, vy]
    time, due = f32(0), f32(0)
    sprites = []
    for _ in range(STEPS):
        sprites = []
        for p in particles:
            term = f32(2)
            age = min(f32(p[0] + DT), term)
            p[0] = age
            t1 = f32(age / term)
            p[3] = f32(p[3] + f32(0) * DT)
            p[4] = f32(p[4] + f32(-30) * DT)
            p[1] = f32(p[1] + p[3] * DT)
            p[2] = f32(p[2] + p[4] * DT)
            sprites.append((float(p[1]), float(p[2]), (1.0, float(t1), 0.0)))
        time = f32(time + DT)
        if not (due > time):
            for _ in range(2):
                angle = rnd(60, 120)
                length = rnd(25, 35)
                rad = f32(angle * f32(0.017453292))
                vx = f32(np.cos(rad) * length)
                vy = f32(np.sin(rad) * length)
                particles.append([f32(0), f32(0), f32(-20), vx, vy])
            due = f32(time + f32(0.1))

    out = []
    for row in range(H):
        cells = []
        cy = H / 2 - (row + 0.5)
        for col in range(W):
            cx = col + 0.5 - W / 2
            colour, unsure = (0, 0, 0), False
            for (x, y, c) in sprites:  # later sprites draw over earlier ones
                dx, dy = abs(cx - x), abs(cy - y)
                if abs(dx - 1) < MARGIN and dy < 1 + MARGIN or abs(dy - 1) < MARGIN and dx < 1 + MARGIN:
                    unsure = True
                if dx < 1 and dy < 1:
                    colour = tuple(int(round(v * 255)) for v in c)
            cells.append("-" if unsure else "%d,%d,%d" % colour)
        out.append(" ".join(cells))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
