#!/usr/bin/env python3
"""Compares a frame an example drew with what the example's expect.py says
it must show (a picture computed with numpy from the example's own numbers,
never from the engine's output).

    examples_check.py EXAMPLE_FOLDER SHOT

A pixel differs when a colour channel is more than 16 (of 255) from the
expected value (8-bit textures and colours round); the frame agrees when at
most 64 pixels differ (a shape's edge exactly on a pixel boundary may be lit
on either side). Prints what it finds; exit status 0 when the frame agrees.
"""
import importlib.util
import os
import sys

import numpy as np
from PIL import Image

CHANNEL_TOLERANCE = 16
PIXEL_TOLERANCE = 64


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: examples_check.py EXAMPLE_FOLDER SHOT")
    folder, shot = sys.argv[1:]
    spec = importlib.util.spec_from_file_location("expect", os.path.join(folder, "expect.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    want = np.round(np.clip(module.expect(), 0, 1) * 255).astype(int)
    got = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    name = os.path.basename(os.path.normpath(folder))
    if got.shape != want.shape:
        print("%s: the frame is %dx%d, the expectation %dx%d"
              % (name, got.shape[1], got.shape[0], want.shape[1], want.shape[0]))
        return 1
    delta = np.abs(got - want).max(axis=2)
    bad = np.argwhere(delta > CHANNEL_TOLERANCE)
    if len(bad) > PIXEL_TOLERANCE:
        y0, x0 = bad.min(axis=0)
        y1, x1 = bad.max(axis=0)
        y, x = bad[0]
        print("%s: %d pixels differ within x %d..%d, y %d..%d; the first at (%d, %d) is %s, expected %s"
              % (name, len(bad), x0, x1, y0, y1, x, y, tuple(got[y, x]), tuple(want[y, x])))
        return 1
    print("%s: the frame agrees (%d pixels differ)" % (name, len(bad)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
