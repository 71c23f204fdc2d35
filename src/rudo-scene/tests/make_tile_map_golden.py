#!/usr/bin/python3
"""Writes the tile-map pixel test's fixtures (data/tile_map/): the tile sheet
(sheet.ppm, 8x8: 4x4 tiles of 2x2 texels, top row first), the map
(tiles.txt: 64 lines of 64 tile values in hex, grid row 0 first) and the
golden frame (golden.ppm, 128x128, top row first).

The golden is composed here with numpy from the tile rules, not from the
engine: the map's cells are 2x2 pixels, cell (x, y) covering window pixels
[2x, 2x+2) from the left and [2y, 2y+2) from the bottom (grid rows go up).
Item i (value & 0x0FFFFFFF) - 1 is the sheet's tile i, counted from the top
left along rows; the tile is shown with its sheet's top row at the cell's
top. The quarter-turn bit turns the picture 90 degrees counter-clockwise
(the tile's x axis onto the cell's y axis), then X flip mirrors it left to
right and Y flip top to bottom. Value 0 and TILE_HIDE leave the black
background.

Run it with /usr/bin/python3 (numpy); the test reads the files."""
import os

import numpy as np

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "tile_map")
TURN, X_FLIP, Y_FLIP, HIDE = 0x10000000, 0x20000000, 0x40000000, 0x80000000
MAP, TILE, SHEET = 64, 2, 4


def write_ppm(path, rgb):
    h, w, _ = rgb.shape
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(rgb.astype(np.uint8).tobytes())


def sheet():
    """Each tile: a white texel at the top left, a black one right of it,
    and two colours of its own below, so every turn and mirror shows."""
    img = np.zeros((SHEET * TILE, SHEET * TILE, 3), np.uint8)
    for i in range(SHEET * SHEET):
        ty, tx = divmod(i, SHEET)
        colour = (40 + 13 * i, 255 - 14 * i, 60 + (i % 4) * 60)
        block = np.empty((TILE, TILE, 3), np.uint8)
        block[0, 0] = (255, 255, 255)
        block[0, 1] = (0, 0, 0)
        block[1, 0] = colour
        block[1, 1] = (colour[2], colour[0], colour[1])
        img[ty * TILE:(ty + 1) * TILE, tx * TILE:(tx + 1) * TILE] = block
    return img


def tiles():
    rng = np.random.default_rng(38040)
    flags = [0, X_FLIP, Y_FLIP, X_FLIP | Y_FLIP, TURN, TURN | X_FLIP, TURN | Y_FLIP, TURN | X_FLIP | Y_FLIP]
    values = np.zeros((MAP, MAP), np.uint64)
    for y in range(MAP):
        for x in range(MAP):
            item = int(rng.integers(0, SHEET * SHEET + 1))  # 0: empty
            value = item | flags[int(rng.integers(0, len(flags)))]
            if item == 0:
                value = 0  # an empty cell is the value 0 (flags alone name item -1)
            elif rng.random() < 0.1:
                value |= HIDE
            values[y, x] = value
    return values


def compose(img, values):
    frame = np.zeros((MAP * TILE, MAP * TILE, 3), np.uint8)
    for y in range(MAP):
        for x in range(MAP):
            v = int(values[y, x])
            item = v & 0x0FFFFFFF
            if item == 0 or v & HIDE:
                continue
            ty, tx = divmod(item - 1, SHEET)
            pic = img[ty * TILE:(ty + 1) * TILE, tx * TILE:(tx + 1) * TILE]
            if v & TURN:
                pic = np.rot90(pic, 1)
            if v & X_FLIP:
                pic = pic[:, ::-1]
            if v & Y_FLIP:
                pic = pic[::-1, :]
            top = (MAP - 1 - y) * TILE  # rows of the frame run down, grid rows up
            frame[top:top + TILE, x * TILE:(x + 1) * TILE] = pic
    return frame


def main():
    os.makedirs(HERE, exist_ok=True)
    img = sheet()
    values = tiles()
    write_ppm(os.path.join(HERE, "sheet.ppm"), img)
    with open(os.path.join(HERE, "tiles.txt"), "w") as f:
        for y in range(MAP):
            f.write(" ".join("%x" % int(v) for v in values[y]) + "\n")
    write_ppm(os.path.join(HERE, "golden.ppm"), compose(img, values))


if __name__ == "__main__":
    main()
