#!/usr/bin/env python3
"""Compares screenshots of the demo, read with Pillow.

    demo_frames.py match GOLDEN SHOT    within the tolerance below
    demo_frames.py near GOLDEN SHOT     the same, a pixel also agreeing with a
                                        golden pixel next to its place
    demo_frames.py same A B             pixel for pixel

Several comparisons may follow each other in one call (MODE A B MODE A B
...; one start of the interpreter and its image modules instead of one
each): a line for each, and exit status 0 when all of them agree.

A pixel differs when one of its colour channels differs by more than
CHANNEL_TOLERANCE; two frames match when at most PIXEL_TOLERANCE pixels
differ. A sprite moved by one pixel changes a column or row of its edge,
some sixteen pixels at full contrast, so it never matches. "near" is for
thin lines lying exactly on a pixel boundary, which two rasterisers may
light on either side of it: a pixel of SHOT agrees when the golden pixel at
its place or at one of the eight next to it is within CHANNEL_TOLERANCE,
and up to NEAR_PIXEL_TOLERANCE pixels may still differ (where a slanted
outline crosses another the two pictures part by more than a pixel). A fill
in the wrong colour or a missing outline differs in thousands. Prints one line
saying what was found; exit status 0 when the frames agree.
"""
import sys

import numpy as np
from PIL import Image

CHANNEL_TOLERANCE = 24
PIXEL_TOLERANCE = 4
NEAR_PIXEL_TOLERANCE = 200


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int16)


def main():
    args = sys.argv[1:]
    if not args or len(args) % 3 or any(m not in ("match", "near", "same") for m in args[::3]):
        sys.exit("usage: demo_frames.py match|near|same A B [match|near|same A B ...]")
    failed = 0
    for i in range(0, len(args), 3):
        failed |= compare(*args[i:i + 3])
    return failed


def compare(mode, a_path, b_path):
    a, b = load(a_path), load(b_path)
    if a.shape != b.shape:
        print("%s is %dx%d, %s is %dx%d" % (a_path, a.shape[1], a.shape[0], b_path, b.shape[1], b.shape[0]))
        return 1
    delta = np.abs(a - b).max(axis=2)
    if mode == "near":
        h, w = a.shape[:2]
        padded = np.pad(a, ((1, 1), (1, 1), (0, 0)), mode="edge")
        for dy in (0, 1, 2):
            for dx in (0, 1, 2):
                delta = np.minimum(delta, np.abs(padded[dy:dy + h, dx:dx + w] - b).max(axis=2))
    limit = 0 if mode == "same" else CHANNEL_TOLERANCE
    allowed = {"same": 0, "match": PIXEL_TOLERANCE, "near": NEAR_PIXEL_TOLERANCE}[mode]
    bad = np.argwhere(delta > limit)
    if len(bad) > allowed:
        y0, x0 = bad.min(axis=0)
        y1, x1 = bad.max(axis=0)
        print("%s and %s: %d pixels differ (largest difference %d) within x %d..%d, y %d..%d"
              % (a_path, b_path, len(bad), delta.max(), x0, x1, y0, y1))
        return 1
    print("%s and %s agree (%d pixels differ, largest difference %d)" % (a_path, b_path, len(bad), delta.max()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
