"""What examples/hello shows once its square has stopped (the test grabs
the frame after 150 steps): the clear colour everywhere, and the 32 x 32
orange square whose centre started at (-100, 40) world units and moved 2
units right each step until x reached 100. World (0, 0) is the window's
centre and y runs up, so the centre is at window pixel (160 + x, 120 - y)."""
import numpy as np

W, H = 320, 240


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.1, 0.2, 0.4)
    cx, cy = 160 + 100, 120 - 40
    frame[cy - 16:cy + 16, cx - 16:cx + 16] = (1, 0.8, 0.2)
    return frame
