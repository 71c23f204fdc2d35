#!/usr/bin/python3
"""Independent answers for the grid helper's tests.

  grid_fill_oracle.py fill COUNT SEED
      COUNT random grids, each block of three lines:
        "W H X Y VALUE"        (seed cell 0-based)
        the W*H tile values before, row after row
        the tile values after filling the seed's 4-connected region
      The regions come from scipy.ndimage.label with edge connectivity.
  grid_fill_oracle.py comb WIDTH
      one block as above: three rows, the middle one a comb of walls, filled
      from (0, 0); the fill has about WIDTH / 2 runs waiting at once.
  grid_fill_oracle.py bounds COUNT SEED
      blocks of two lines: "W H" and the values, then "X0 Y0 X1 Y1" of the
      cells whose item index (low 28 bits) is not 0, or "empty".
"""
import sys

import numpy as np
from scipy import ndimage

HIDE = 0x80000000
FOUR = ndimage.generate_binary_structure(2, 1)


def filled(grid, x, y, value):
    out = grid.copy()
    d = int(grid[y, x])
    if d >= HIDE or d == value:
        return out
    labels, _ = ndimage.label(grid == d, structure=FOUR)
    out[labels == labels[y, x]] = value
    return out


def emit(grid, x, y, value):
    h, w = grid.shape
    print(w, h, x, y, value)
    print(" ".join(str(int(v)) for v in grid.ravel()))
    print(" ".join(str(int(v)) for v in filled(grid, x, y, value).ravel()))


def fill_cases(count, seed):
    rng = np.random.RandomState(seed)
    for _ in range(count):
        w, h = rng.randint(1, 24), rng.randint(1, 24)
        # Few distinct values make large, winding regions.
        grid = rng.choice([0, 1, 2], size=(h, w), p=[0.55, 0.35, 0.10]).astype(np.uint64)
        hidden = rng.random_sample((h, w)) < 0.05
        grid[hidden] = HIDE | 0
        x, y = rng.randint(0, w), rng.randint(0, h)
        value = int(rng.choice([0, 1, 7, HIDE | 3, 0x20000000]))
        emit(grid, x, y, value)


def comb_case(width):
    grid = np.zeros((3, width), dtype=np.uint64)
    grid[1, 1::2] = 1
    emit(grid, 0, 0, 5)


def bounds_cases(count, seed):
    rng = np.random.RandomState(seed)
    for _ in range(count):
        w, h = rng.randint(1, 20), rng.randint(1, 20)
        grid = np.zeros((h, w), dtype=np.uint64)
        for _ in range(rng.randint(0, 4)):
            grid[rng.randint(0, h), rng.randint(0, w)] = rng.randint(1, 9)
        # Flags alone hold no item.
        grid[rng.randint(0, h), rng.randint(0, w)] |= np.uint64(0x60000000)
        print(w, h)
        print(" ".join(str(int(v)) for v in grid.ravel()))
        ys, xs = np.nonzero(grid & np.uint64(0x0FFFFFFF))
        print("empty" if len(xs) == 0 else "%d %d %d %d" % (xs.min(), ys.min(), xs.max(), ys.max()))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "fill":
        fill_cases(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "comb":
        comb_case(int(sys.argv[2]))
    elif mode == "bounds":
        bounds_cases(int(sys.argv[2]), int(sys.argv[3]))
