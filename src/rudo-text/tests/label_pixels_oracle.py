#!/usr/bin/python3
"""The picture a line of text should make, from FreeType through python3-freetype.

Usage: label_pixels_oracle.py FONT SIZE TEXT SPLIT WIDTH HEIGHT LEFT BASELINE

Lays TEXT out on one line the plain way: pens advance by each glyph's
advance plus the face's kerning (default mode) with the previous glyph;
the first glyph's box (its horizontal bearing) starts at pixel column LEFT,
the baseline is the top edge of pixel row BASELINE. Each glyph is rendered
anti-aliased and put down at its whole-pixel place. Characters from index
SPLIT on are of the second colour.

Prints HEIGHT rows of WIDTH pixels, each pixel two hex digits of coverage
and one digit of colour class (0 none, 1 first colour, 2 second colour).
"""
import sys

import freetype

path, size, text, split = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4])
width, height, left, baseline = (int(v) for v in sys.argv[5:9])
face = freetype.Face(path)
face.set_char_size(0, int(size * 64), 72, 72)
cover = [[0] * width for _ in range(height)]
klass = [[0] * width for _ in range(height)]
pen = None
previous = None
for i, ch in enumerate(text):
    index = face.get_char_index(ord(ch))
    face.load_glyph(index, freetype.FT_LOAD_NO_BITMAP)
    metrics = face.glyph.metrics
    if pen is None:
        pen = left - metrics.horiBearingX / 64.0
    if previous is not None:
        pen += face.get_kerning(previous, index).x / 64.0
    advance = metrics.horiAdvance / 64.0
    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
    b = face.glyph.bitmap
    x0 = int(round(pen + face.glyph.bitmap_left))
    y0 = baseline - face.glyph.bitmap_top
    for r in range(b.rows):
        for c in range(b.width):
            v = b.buffer[r * b.pitch + c]
            x, y = x0 + c, y0 + r
            if v and 0 <= x < width and 0 <= y < height and v > cover[y][x]:
                cover[y][x] = v
                klass[y][x] = 2 if i >= split else 1
    pen += advance
    previous = index
for y in range(height):
    print("".join("%02x%d" % (cover[y][x], klass[y][x]) for x in range(width)))
