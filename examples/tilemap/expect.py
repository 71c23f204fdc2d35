"""What examples/tilemap shows: black where no tile is; a 10 x 6 map of
32-pixel cells from window pixel (0, 24) to (320, 216) (the map's bottom
left corner is at world (-160, -96), and world y runs up from the window's
centre, so grid row 1, the bottom row, spans window rows 184..215). Sand
on row 1 and where column = row + 2, grass elsewhere, nothing at column 10
of row 6."""
import numpy as np

W, H = 320, 240
GRASS, SAND = (0.2, 0.6, 0.2), (0.9, 0.8, 0.4)


def expect():
    frame = np.zeros((H, W, 3))
    for row in range(1, 7):
        for col in range(1, 11):
            if row == 6 and col == 10:
                continue
            tile = SAND if row == 1 or col == row + 2 else GRASS
            x0, y1 = (col - 1) * 32, 216 - (row - 1) * 32
            frame[y1 - 32:y1, x0:x0 + 32] = tile
    return frame
