"""What examples/viewports shows. Left half (window x 0..159): grey 0.15,
and squares of 20 x 20 pixels centred at world x -40, 0, 40 (red, green,
blue), the half's centre being window pixel (80, 120). Each layer
clears its own viewport. Right half (x 160..319): grey 0.3, the camera at (40, 0) scaled 0.5, so a world unit is
two pixels and world x maps to 240 + 2 (x - 40): the blue square spans
window x 220..259 and y 100..139, the green one's right half shows at
x 160..179 (its span 140..179 cut by the viewport)."""
import numpy as np

W, H = 320, 240


def expect():
    frame = np.zeros((H, W, 3))
    frame[:, :160] = 0.15
    frame[:, 160:] = 0.3
    colours = {-40: (1, 0, 0), 0: (0, 1, 0), 40: (0, 0, 1)}
    for x, colour in colours.items():
        cx = 80 + x
        frame[110:130, cx - 10:cx + 10] = colour
        rx0, rx1 = 240 + 2 * (x - 40) - 20, 240 + 2 * (x - 40) + 20
        rx0, rx1 = max(rx0, 160), min(rx1, 320)
        if rx0 < rx1:
            frame[100:140, rx0:rx1] = colour
    return frame
