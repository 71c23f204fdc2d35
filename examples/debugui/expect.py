"""What examples/debugui shows: the dark background, the window's
240 x 160 rectangle at (40, 40) in its window colour, and the button,
224 x 40 at the window's 8-pixel padding (window pixels 48..271 across,
48..87 down), in the button colour. The button's label is drawn in the
interface's own font: the frame is not compared within 32 pixels either
side of the button's centre and 10 above and below it."""
import numpy as np

W, H = 320, 240
BACKGROUND = (0.05, 0.05, 0.1)
WINDOW = (0.2, 0.25, 0.3)
BUTTON = (0.8, 0.3, 0.2)


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = BACKGROUND
    frame[40:200, 40:280] = WINDOW
    frame[48:88, 48:272] = BUTTON
    care = np.ones((H, W), bool)
    cx, cy = (48 + 272) // 2, (48 + 88) // 2
    care[cy - 10:cy + 10, cx - 32:cx + 32] = False
    return frame, care
