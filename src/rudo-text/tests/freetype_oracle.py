#!/usr/bin/python3
"""FreeType's own answers and fonttools' kerning for the reader tests.

Usage: freetype_oracle.py FONT SIZE CHARS PAIRS

Prints one line per fact, words separated by spaces:
  face ASCENDER HEIGHT                       (whole pixels, 26.6 >> 6)
  metrics CODE WIDTH HEIGHT ADVANCE BX BY    (loaded with FT_LOAD_NO_BITMAP)
  normal CODE LEFT TOP ROWS WIDTH HEX        (FT_Render_Glyph, anti-aliased, one byte a pixel)
  mono CODE LEFT TOP ROWS WIDTH BITS         (FT_RENDER_MODE_MONO, one 0/1 a pixel)
  kern LEFT RIGHT PIXELS                     (fonttools' legacy kern table value scaled to
                                              the size and rounded to whole pixels)
PAIRS is a list like "AV,To" (left and right character of each pair).
"""
import math
import sys

import freetype
from fontTools.ttLib import TTFont

path, size, chars, pairs = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
face = freetype.Face(path)
face.set_char_size(0, int(size * 64), 72, 72)
m = face.size
print("face", m.ascender >> 6, m.height >> 6)
for ch in chars:
    code = ord(ch)
    face.load_glyph(face.get_char_index(code), freetype.FT_LOAD_NO_BITMAP)
    g = face.glyph.metrics
    print("metrics", code, g.width >> 6, g.height >> 6, g.horiAdvance >> 6, g.horiBearingX >> 6, g.horiBearingY >> 6)
    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
    b = face.glyph.bitmap
    px = bytes(b.buffer[r * b.pitch + c] for r in range(b.rows) for c in range(b.width))
    print("normal", code, face.glyph.bitmap_left, face.glyph.bitmap_top, b.rows, b.width, px.hex() or "-")
    face.load_glyph(face.get_char_index(code), freetype.FT_LOAD_NO_BITMAP)
    face.glyph.render(freetype.FT_RENDER_MODE_MONO)
    b = face.glyph.bitmap
    bits = "".join("1" if b.buffer[r * b.pitch + (c >> 3)] & (0x80 >> (c & 7)) else "0"
                   for r in range(b.rows) for c in range(b.width))
    print("mono", code, face.glyph.bitmap_left, face.glyph.bitmap_top, b.rows, b.width, bits or "-")

font = TTFont(path)
upem = font["head"].unitsPerEm
cmap = font.getBestCmap()
kern = font["kern"].kernTables[0].kernTable if "kern" in font else {}
for pair in filter(None, pairs.split(",")):
    left, right = cmap.get(ord(pair[0])), cmap.get(ord(pair[1]))
    value = kern.get((left, right), 0)
    print("kern", ord(pair[0]), ord(pair[1]), math.floor(value * size / upem + 0.5))
