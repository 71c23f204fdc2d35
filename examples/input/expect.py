"""What examples/input must do with its recording, read here from the
input manager's record layout: moves.rec is key records of 19 bytes each,
u8 device (0) and u8 sensor (0, the keyboard), a little-endian double (the
event's time), u32 0 (a key event), u32 the key's scan code and u8 1 for a
press or 0 for a release. Each press of an arrow key (79 right, 80 left,
81 down, 82 up) moves the square 24 units; the game prints each move, and
the square, 16 x 16 units, ends at the sum of the moves (y up from the
window's centre). Once the recording is played, the game says so."""
import os
import struct

import numpy as np

W, H, STEP = 320, 240, 24
MOVES = {79: (1, 0), 80: (-1, 0), 81: (0, -1), 82: (0, 1)}


def presses():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "moves.rec"), "rb") as f:
        data = f.read()
    assert len(data) % 19 == 0, "moves.rec is not whole key records"
    keys = []
    for at in range(0, len(data), 19):
        device, sensor, _time, kind, key, down = struct.unpack("<BBdIIB", data[at:at + 19])
        assert (device, sensor, kind) == (0, 0, 0), "record %d is not a key of device 0" % (at // 19)
        if down and key in MOVES:
            keys.append(key)
    return keys


def walk():
    x = y = 0
    said = []
    for key in presses():
        x, y = x + STEP * MOVES[key][0], y + STEP * MOVES[key][1]
        said.append("input: key %d, square at %d, %d" % (key, x, y))
    return x, y, said


def check_log(lines):
    _, _, want = walk()
    assert want, "the recording holds no arrow key presses"
    want.append("input: playback done")     # then the keyboard is live again
    got = [line for line in lines if line.startswith("input: ")]
    assert got == want, "the moves were %r, the recording's %r" % (got, want)


def expect():
    x, y, _ = walk()
    frame = np.zeros((H, W, 3))
    frame[:] = (0.05, 0.05, 0.1)
    col, row = W // 2 + x, H // 2 - y
    frame[row - 8:row + 8, col - 8:col + 8] = (0.3, 0.8, 1)
    return frame
