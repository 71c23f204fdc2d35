#!/usr/bin/env python3
"""Checks the frames of the two-thread scene (data/two-thread/main.lua), read
with Pillow, against the picture its steps describe, computed here.

    two_thread_frames.py STEP ONE_THREAD.png TWO_THREAD.png [STEP A B ...]

For each step: both frames show, outside the fountain's box, exactly the
props of that step (black elsewhere), the fountain's box holds orange
sprites, and the two frames are the same pixel for pixel outside that box
(the fountain's particles start at random). Prints a line per frame that
differs; exit status 0 when all agree.
"""
import sys

import numpy as np
from PIL import Image

W, H = 160, 120
# Window pixels (columns, rows from the top) the fountain may reach.
FOUNTAIN = (slice(60, 120), slice(62, 98))  # rows, columns
TOLERANCE = 8  # per channel, of 255


def expected(k):
    """The frame of step k: 10 x 10 squares centred on the props' places,
    through a camera at (k % 4, 0) on a viewport of one unit a pixel, and
    the render function's magenta mark over x 4 + (k % 5) * 6 .. + 12,
    y 4 .. 10 from the bottom left."""
    img = np.zeros((H, W, 3), dtype=int)
    cam = k % 4

    def square(x, y, rgb):
        col, row = W // 2 + x - cam - 5, H // 2 - y - 5
        img[row:row + 10, col:col + 10] = rgb

    c = k % 3
    square(-60 + (k * 7) % 120, 20, (255 if c == 0 else 0, 255 if c == 1 else 0, 255 if c == 2 else 0))
    if k % 2 == 0:
        square(30, -10 + (k % 5) * 4, (255, 255, 0))
    # The render function's mark, in window pixels from the bottom left.
    x = 4 + (k % 5) * 6
    img[H - 10:H - 4, x:x + 12] = (255, 0, 255)
    return img


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(int)


def outside(mask):
    m = np.ones(mask.shape[:2], dtype=bool)
    m[FOUNTAIN] = False
    return m


def main(args):
    ok = True
    for i in range(0, len(args), 3):
        k, frames = int(args[i]), args[i + 1:i + 3]
        want = expected(k)
        pics = [load(f) for f in frames]
        for name, pic in zip(("one-thread", "two-thread"), pics):
            keep = outside(pic)
            bad = (np.abs(pic - want).max(axis=2) > TOLERANCE) & keep
            box = pic[FOUNTAIN]
            orange = ((box[..., 0] > 200) & (box[..., 1] > 110) & (box[..., 1] < 200) & (box[..., 2] < 100)).sum()
            if bad.sum() or orange == 0:
                ok = False
                ys, xs = np.nonzero(bad)
                print("step %d %s: %d pixels differ from the expected picture (first at %s), %d orange in the "
                      "fountain's box" % (k, name, bad.sum(), (int(xs[0]), int(ys[0])) if len(xs) else None, orange))
        apart = (np.abs(pics[0] - pics[1]).max(axis=2) > 0) & outside(pics[0])
        if apart.sum():
            ok = False
            print("step %d: the two loops' frames differ in %d pixels outside the fountain" % (k, apart.sum()))
    print("all frames agree" if ok else "frames differ")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
