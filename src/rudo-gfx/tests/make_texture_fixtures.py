#!/usr/bin/python3
# Writes the image files the texture tests load, each with the pixels
# Pillow decodes from it, so the tests compare what the engine uploads and
# draws with a decoder the project did not write.
#
#   make_texture_fixtures.py OUTDIR
#
# For each NAME.png it writes NAME.rgba: Pillow's decode as RGBA rows, top
# row first (grey files as their single channel, NAME.grey).
import os, sys

import numpy as np
from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = np.random.default_rng(35)


def write(name, arr, mode):
    path = os.path.join(out, name + ".png")
    Image.fromarray(arr, mode).save(path)
    back = np.array(Image.open(path).convert("RGBA" if mode != "L" else "L"))
    open(os.path.join(out, name + (".rgba" if mode != "L" else ".grey")), "wb").write(back.tobytes())


# Opaque colours (premultiplying changes nothing), in 4 x 4 blocks so that
# sampling at block centres is exact whatever the filter.
blocks = rng.integers(0, 256, (16, 16, 3), dtype=np.uint8)
write("pattern", np.kron(blocks, np.ones((4, 4, 1), dtype=np.uint8)), "RGB")
# Another picture of the same size: what a reload must find.
write("pattern_b", 255 - np.kron(blocks, np.ones((4, 4, 1), dtype=np.uint8)), "RGB")
# 100 x 60 with alpha, for the power-of-two rounding.
write("odd", rng.integers(0, 256, (60, 100, 4), dtype=np.uint8), "RGBA")
# 256 x 256 RGBA for the memory sums.
write("square", rng.integers(0, 256, (256, 256, 4), dtype=np.uint8), "RGBA")
# Grey: the reader makes it an alpha image.
write("grey", np.kron(rng.integers(0, 256, (4, 4), dtype=np.uint8), np.ones((4, 4), dtype=np.uint8)), "L")
# The signature, then no valid chunk.
open(os.path.join(out, "corrupt.png"), "wb").write(b"\x89PNG\r\n\x1a\n" + bytes(range(64)))
