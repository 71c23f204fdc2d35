#!/usr/bin/python3
"""Writes the seed corpus of the grid fuzz target beside this script.

corpus/tiles/  four header bytes (width, height, shape, flags: see
               fuzz_tiles.cpp), then the little-endian 32-bit tile values
               of a streamed level: deck items with the turn, mirror and
               hide bits, for each grid shape

corpus/grid_saved/  saves of grids of every shape and of a grid space (the
               measures without tiles), written by the engine's serializer
               through the fuzz program itself, when its path is given:

  make_corpus.py [PATH/TO/rudo-grid_fuzz_grid_saved]

Regression inputs found by fuzzing (crash-*) are kept in the same folders."""
import os
import struct
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
FLIP_X, FLIP_Y, TURN, HIDE = 0x20000000, 0x40000000, 0x10000000, 0x80000000


def write(name, data):
    d = os.path.join(here, "corpus", "tiles")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def level(w, h, shape, flags, value):
    tiles = [value(x, y) for y in range(h) for x in range(w)]
    return bytes([w - 1, h - 1, shape, flags]) + struct.pack("<%dI" % len(tiles), *tiles)


write("rect", level(4, 3, 0, 0, lambda x, y: 1 + x + 4 * y))
write("diamond-flips", level(5, 5, 1, 2, lambda x, y: (x + 1) | (FLIP_X if x % 2 else 0) | (FLIP_Y if y % 2 else 0)))
write("oblique-hidden", level(3, 6, 2, 1, lambda x, y: (y + 1) | (HIDE if (x + y) % 3 == 0 else 0)))
write("hex-turned", level(6, 4, 3, 0x81, lambda x, y: 7 | TURN))
write("axial-repeat", level(4, 4, 4, 0x80, lambda x, y: 0 if x == y else 2))
write("short", level(4, 4, 0, 0, lambda x, y: 3)[:20])

if len(sys.argv) > 1:
    out = os.path.join(here, "corpus", "grid_saved")
    os.makedirs(out, exist_ok=True)
    subprocess.run([sys.argv[1]], env=dict(os.environ, JB_FUZZ_WRITE_SEEDS=out), check=True)
