#!/usr/bin/env python3
"""Compares screenshots of the demo, read with Pillow.

    demo_frames.py match GOLDEN SHOT    within the tolerance below
    demo_frames.py same A B             pixel for pixel

A pixel differs when one of its colour channels differs by more than
CHANNEL_TOLERANCE; two frames match when at most PIXEL_TOLERANCE pixels
differ. A sprite moved by one pixel changes a column or row of its edge,
some sixteen pixels at full contrast, so it never matches. Prints one line
saying what was found; exit status 0 when the frames agree.
"""
import sys

import numpy as np
from PIL import Image

CHANNEL_TOLERANCE = 24
PIXEL_TOLERANCE = 4


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int16)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("match", "same"):
        sys.exit("usage: demo_frames.py match|same A B")
    mode, a_path, b_path = sys.argv[1:]
    a, b = load(a_path), load(b_path)
    if a.shape != b.shape:
        print("%s is %dx%d, %s is %dx%d" % (a_path, a.shape[1], a.shape[0], b_path, b.shape[1], b.shape[0]))
        return 1
    delta = np.abs(a - b).max(axis=2)
    limit = 0 if mode == "same" else CHANNEL_TOLERANCE
    allowed = 0 if mode == "same" else PIXEL_TOLERANCE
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
