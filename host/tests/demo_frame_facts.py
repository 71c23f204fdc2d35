#!/usr/bin/env python3
"""Checks what a screenshot of the demo must show, from the game's own rules
and its font's glyph table, without any earlier output of the engine.

    demo_frame_facts.py SHOT STATUS FPS [FACT ...]

SHOT is a 960 x 720 frame (the 320 x 240 picture at three window pixels per
art pixel). STATUS and FPS are the HUD's two texts; every glyph is checked
pixel for pixel: the HUD's labels sit at 4 art pixels from the left and
right edges, their tops 3 below the top, in the 5 x 7 font of
content/game-src/make_assets.py advancing 6; ink is white, and the gaps
between the ink inside the text's cells show the dark band behind it.
FACTs, each a word:
  sparks   the coin burst: at least 20 pixels of the sparks' colours (full
           red, green from 0.4 to 0.92, blue at most 0.27: no other art
           has them) below the HUD
  menu     the pause menu: a dark window in the middle of the frame
Prints what it finds; exit status 0 when every check holds.
"""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "content", "game-src"))
import make_assets  # noqa: E402  (the font's glyphs)

SCALE = 3
WIDTH, HEIGHT = 320 * SCALE, 240 * SCALE
LEFT, RIGHT, TOP = 4 * SCALE, (320 - 4) * SCALE, 3 * SCALE
BAND = 13 * SCALE   # the HUD band's height in window pixels


def text_mask(text):
    """The ink of a line of text, one art pixel a cell (7 rows)."""
    cols = len(text) * 6 - 1
    mask = np.zeros((7, cols), bool)
    for i, ch in enumerate(text):
        glyph = make_assets.GLYPHS[ch]
        for v in range(7):
            for u in range(5):
                mask[v, i * 6 + u] = glyph[v][u] == "#"
    return np.kron(mask, np.ones((SCALE, SCALE), bool))


def check_text(frame, text, x0, said):
    mask = text_mask(text)
    h, w = mask.shape
    area = frame[TOP:TOP + h, x0:x0 + w]
    white = area.min(axis=2) >= 230
    dark = area.max(axis=2) <= 110
    ink_missing = np.count_nonzero(mask & ~white)
    stray = np.count_nonzero(~mask & ~dark)
    ok = ink_missing == 0 and stray == 0
    said.append("HUD %r at x %d: %d ink pixels missing, %d stray" % (text, x0, ink_missing, stray))
    return ok


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: demo_frame_facts.py SHOT STATUS FPS [FACT ...]")
    shot, status, fps = sys.argv[1:4]
    frame = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    said = []
    ok = frame.shape[:2] == (HEIGHT, WIDTH)
    if not ok:
        print("%s is %dx%d, not %dx%d" % (shot, frame.shape[1], frame.shape[0], WIDTH, HEIGHT))
        return 1
    ok &= check_text(frame, status, LEFT, said)
    ok &= check_text(frame, fps, RIGHT - (len(fps) * 6 - 1) * SCALE, said)
    below = frame[BAND:]
    for fact in sys.argv[4:]:
        if fact == "sparks":
            r, g, b = below[..., 0], below[..., 1], below[..., 2]
            n = np.count_nonzero((r >= 245) & (g >= 100) & (g <= 235) & (b <= 70))
            said.append("sparks: %d pixels" % n)
            ok &= n >= 20
        elif fact == "menu":
            middle = frame[HEIGHT // 2 - 60:HEIGHT // 2 + 60, WIDTH // 2 - 150:WIDTH // 2 + 150]
            share = np.count_nonzero(middle.max(axis=2) <= 70) / (middle.shape[0] * middle.shape[1])
            said.append("menu: %.2f of the middle is dark" % share)
            ok &= share >= 0.6
        else:
            said.append("unknown fact %s" % fact)
            ok = False
    print("%s: %s" % (shot, "; ".join(said)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
