"""What examples/files must print and show, checked with Python's own json
and zlib: the saved text is JSON holding the save table (sorted keys); the
values read back are the ones saved; the packed map is a raw deflate stream
(window bits -15) of 20 lines "#.....#"; and the window shows the five saved
coins, 16 x 16 squares whose centres are 24 units apart from x = 24 (window
columns 16..31, 40..55, ..., rows 112..127), on the dark background."""
import json
import zlib

import numpy as np

W, H = 320, 240
SAVE = {"name": "Ada", "level": 3, "coins": 5, "position": [12.5, -4], "keys": {"red": True, "blue": False}}
MAP = "#.....#\n" * 20


def said(lines, prefix):
    found = [line[len(prefix):] for line in lines if line.startswith(prefix)]
    assert found, "no line starts with %r" % prefix
    return found[0]


def check_log(lines):
    saved = said(lines, "files: saved ")
    assert json.loads(saved) == SAVE, "the saved text is %r" % saved
    assert saved == json.dumps(SAVE, sort_keys=True), "the keys are not sorted: %r" % saved
    loaded = said(lines, "files: loaded ")
    assert loaded == "name=Ada level=3 coins=5 x=12.5 y=-4 red=true blue=false", loaded
    packed = bytes.fromhex(said(lines, "files: packed hex "))
    assert zlib.decompress(packed, -15).decode() == MAP, "the packed map does not inflate to the map"
    sizes = said(lines, "files: map ")
    assert sizes == "%d bytes, packed %d, back true" % (len(MAP), len(packed)), sizes


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.1, 0.1, 0.15)
    for i in range(1, SAVE["coins"] + 1):
        cx = 24 * i           # world x -160 + 24 i is window column 24 i
        frame[112:128, cx - 8:cx + 8] = (1, 0.8, 0.2)
    return frame
