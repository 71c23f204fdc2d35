#!/usr/bin/env python3
"""Checks the frames of the two-thread scene (data/two-thread/main.lua), read
with Pillow, against the picture its steps describe, computed here.

    two_thread_frames.py STEP ONE_THREAD.png TWO_THREAD.png [STEP A B ...]

For each step: both frames show, outside the fountain's and the label's
boxes, exactly the props and tiles of that step (black elsewhere), the
fountain's box holds orange sprites, the label's box holds the text as
FreeType draws it on the steps that show it (label_pixels_oracle.py) and
nothing on the others, and the two frames are the same pixel for pixel
outside the fountain's box (its particles start at random). Prints a line
per frame that differs; exit status 0 when all agree.
"""
import os
import subprocess
import sys

import numpy as np
from PIL import Image

W, H = 160, 120
# Window pixels (columns, rows from the top) the fountain may reach.
FOUNTAIN = (slice(60, 120), slice(62, 98))  # rows, columns
TOLERANCE = 8  # per channel, of 255
# The label: "Go" in DejaVu Sans at 16 pixels, its first glyph's box from
# window column 8 (less the camera's x), the baseline on row 110.
LABEL = (slice(88, 118), slice(0, 44))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ORACLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "rudo-text", "tests",
                      "label_pixels_oracle.py")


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
    img[mark_mask(k)] = (255, 0, 255)
    # Tile i (8 x 8, cyan) from x -76 + 8 i, y 36 to 44, when bit i of k % 16 is set.
    for i in range(4):
        if (k % 16) >> i & 1:
            col = W // 2 - 76 + 8 * i - cam
            img[16:24, col:col + 8] = (0, 255, 255)
    return img


def label_coverage(k):
    """FreeType's coverage of the label on step k (0..255 a pixel)."""
    said = subprocess.run([sys.executable, ORACLE, FONT, "16", "Go", "9", str(W), str(H), str(8 - k % 4), "110"],
                          check=True, capture_output=True, text=True).stdout.split()
    return np.array([[int(row[x * 3:x * 3 + 2], 16) for x in range(W)] for row in said[:H]])


def mark_mask(k):
    """Where the render function's mark of step k covers the frame (it is
    drawn after the layer, over the label's box)."""
    m = np.zeros((H, W), dtype=bool)
    x = 4 + (k % 5) * 6
    m[H - 10:H - 4, x:x + 12] = True
    return m


def label_faults(k, pic):
    """What is wrong in the label's box of step k's frame (the mark left
    out), or None."""
    under = mark_mask(k)[LABEL]
    box = np.where(under, 0, pic[LABEL].max(axis=2))
    if k % 2 == 0:
        lit = int((box > TOLERANCE).sum())
        return "%d pixels lit in the box of the hidden label" % lit if lit else None
    cover = label_coverage(k)[LABEL]
    near = np.zeros(cover.shape, dtype=int)
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            near = np.maximum(near, np.roll(np.roll(cover, dy, axis=0), dx, axis=1))
    inked = (cover >= 192) & ~under
    missing = int((inked & (box < 96)).sum())
    stray = int(((near == 0) & (box > 16)).sum())
    if inked.sum() < 40 or missing > inked.sum() // 20 or stray > 0:
        return "label: %d of %d inked pixels missing, %d lit far from ink" % (missing, inked.sum(), stray)
    return None


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(int)


def outside(mask, label=False):
    m = np.ones(mask.shape[:2], dtype=bool)
    m[FOUNTAIN] = False
    if label:
        m[LABEL] = False
    return m


def main(args):
    ok = True
    for i in range(0, len(args), 3):
        k, frames = int(args[i]), args[i + 1:i + 3]
        want = expected(k)
        pics = [load(f) for f in frames]
        for name, pic in zip(("one-thread", "two-thread"), pics):
            fault = label_faults(k, pic)
            if fault:
                ok = False
                print("step %d %s: %s" % (k, name, fault))
            keep = outside(pic, label=True)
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
