#!/usr/bin/python3
"""Writes the bitmap-font and BMFont page fixtures into the folder given.

marker.png   12 x 9, key colour transparent black at (0, 0). Row 4 is a
             baseline row (red in column 0) with red markers at columns
             1, 5 and 9; red pixels at rows 1 and 6 of columns 2 and 6 close
             two cells: columns 2-4 and 6-8, rows 2-5. The first cell has
             white ink in columns 2-3, rows 2-4; the second is empty.
             The marker at column 9 has no right partner: no third cell.
topzero.png  the same with the top markers in row 0 (which closes nothing).
open.png     the same without the bottom markers (cells reach the bottom).
page.png     64 x 32 RGBA, a BMFont page: pixel (x, y) has alpha (x * 4 + y) % 256.
"""
import sys

from PIL import Image

out = sys.argv[1]
RED = (255, 0, 0, 255)
INK = (255, 255, 255, 255)


def marker(top=1, bottom=6):
    im = Image.new("RGBA", (12, 9), (0, 0, 0, 0))
    im.putpixel((0, 4), RED)
    for x in (1, 5, 9):
        im.putpixel((x, 4), RED)
    for x in (2, 6):
        im.putpixel((x, top), RED)
        if bottom is not None:
            im.putpixel((x, bottom), RED)
    for y in (2, 3, 4):
        for x in (2, 3):
            im.putpixel((x, y), INK)
    return im


marker().save(out + "/marker.png")
marker(top=0).save(out + "/topzero.png")
marker(bottom=None).save(out + "/open.png")
page = Image.new("RGBA", (64, 32))
for y in range(32):
    for x in range(64):
        page.putpixel((x, y), (255, 255, 255, (x * 4 + y) % 256))
page.save(out + "/page.png")
