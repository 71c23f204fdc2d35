"""What examples/particles shows: twelve orange 16 x 16 squares (the 8 x 8
deck item scaled by 2) centred on a ring of radius 80 about the window's
centre, at angles 0, 30, ..., 330 degrees, each centre rounded to whole
units; y runs up."""
import math

import numpy as np

W, H = 320, 240


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.05, 0.05, 0.1)
    for i in range(12):
        a = i * math.pi / 6
        x, y = math.floor(80 * math.cos(a) + 0.5), math.floor(80 * math.sin(a) + 0.5)
        col, row = W // 2 + x, H // 2 - y
        frame[row - 8:row + 8, col - 8:col + 8] = (1, 0.6, 0.1)
    return frame
