#!/usr/bin/python3
"""Writes the seed corpora of the text fuzz targets beside this script.

corpus/font/         outline fonts built by fontTools' FontBuilder: a
                     TrueType font (quadratic outlines, a kern table) and a
                     CFF one (cubic outlines), each with the glyphs the
                     target asks for
corpus/bmfont/       BMFont text descriptions: info, common, pages, chars
                     and kernings, quoted values, a second size
corpus/bitmap_page/  page images in the target's raw form (fuzz_bitmap_page.cpp),
                     drawn with key-coloured cell markers as hand-drawn pages are
corpus/markup/       label strings with named-style tags, colour tags of
                     every length, pops, literal "<" and malformed tags
corpus/mo/           message catalogues compiled by GNU msgfmt from a PO file
                     written here: little-endian, big-endian, and without a
                     hash table

Regression inputs found by fuzzing (crash-*) are kept in the same folders.
Run with the system's interpreter (fontTools is a Debian package)."""
import os
import struct
import subprocess
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# --- outline fonts ------------------------------------------------------
GLYPHS = {".notdef": None, "space": 0x20, "A": 0x41, "V": 0x56, "o": 0x6F, "eacute": 0xE9, "Euro": 0x20AC}


def outline(pen, name):
    """A box, a triangle or a diamond per glyph (space stays empty)."""
    if name == "space":
        return
    if name in ("A", "V"):
        top, bottom = (700, 0) if name == "A" else (0, 700)
        pen.moveTo((50, bottom))
        pen.lineTo((300, top))
        pen.lineTo((550, bottom))
        pen.closePath()
    elif name == "o":
        pen.moveTo((300, 0))
        pen.qCurveTo((550, 0), (550, 250))
        pen.lineTo((300, 500))
        pen.lineTo((50, 250))
        pen.closePath()
    else:
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((550, 700))
        pen.lineTo((550, 0))
        pen.closePath()


def build(cff):
    fb = FontBuilder(1000, isTTF=not cff)
    order = list(GLYPHS)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: name for name, code in GLYPHS.items() if code})
    metrics = {name: (600, 50) for name in order}
    if cff:
        charstrings = {}
        for name in order:
            pen = T2CharStringPen(600, None)
            outline(pen, name)
            charstrings[name] = pen.getCharString()
        fb.setupCFF("FuzzSeed", {"FullName": "Fuzz Seed"}, charstrings, {})
    else:
        glyphs = {}
        for name in order:
            pen = TTGlyphPen(None)
            outline(pen, name)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fuzz Seed", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if not cff:
        kern = KernTable_format_0()
        kern.version, kern.coverage, kern.format = 0, 1, 0
        kern.kernTable = {("A", "V"): -80, ("V", "A"): -80, ("V", "o"): -40}
        fb.font["kern"] = newTable("kern")
        fb.font["kern"].version = 0
        fb.font["kern"].kernTables = [kern]
    path = tempfile.mktemp()
    fb.save(path)
    data = open(path, "rb").read()
    os.unlink(path)
    return data


write("font", "quadratic.ttf", build(cff=False))
write("font", "cubic.otf", build(cff=True))

# --- BMFont descriptions -------------------------------------------------
write("bmfont", "basic.fnt", b"""info face="Seed" size=16 bold=0 italic=0 charset="" unicode=1 smooth=1 aa=1
common lineHeight=18 base=14 scaleW=64 scaleH=64 pages=2 packed=0
page id=0 file="seed_0.png"
page id=1 file="seed_1.png"
chars count=4
char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=11 page=0 chnl=15
char id=86 x=10 y=0 width=10 height=12 xoffset=-1 yoffset=2 xadvance=10 page=0 chnl=15
char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15
char id=233 x=20 y=0 width=8 height=14 xoffset=1 yoffset=0 xadvance=9 page=1 chnl=15
kernings count=2
kerning first=65 second=86 amount=-2
kerning first=86 second=65 amount=-2
""")
write("bmfont", "quoted.fnt", b'info face="Two words \\"quoted\\"" size=24.5 smooth=0\r\n'
      b'common lineHeight=28 base=20 pages=1\r\npage id=0 file="dir with space/p.png"\r\n'
      b'char id=0x41 x=1 y=1 width=3.5 height=4 xadvance=4\r\nkerning first=65 second=65 amount=1')
write("bmfont", "no-size.fnt", b"info face=x\ncommon pages=1\nchar id=65 width=2\n")

# --- bitmap font pages ---------------------------------------------------
RED, INK, KEY = (255, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 0)


def page(w, h, baseline_rows, cells, chars):
    """cells: (left marker x, right marker x, top y, bottom y, inked) on
    the baseline rows; the markers and the row's column-0 pixel red."""
    px = [[KEY] * w for _ in range(h)]
    for row in baseline_rows:
        px[row][0] = RED
        for left, right, top, bottom, inked in cells:
            px[row][left] = px[row][right] = RED
            px[top][left + 1] = px[bottom][left + 1] = RED
            if inked:
                for y in range(top + 1, row + 1):
                    for x in range(left + 2, right):
                        px[y][x] = INK
    body = b"".join(bytes(c) for line in px for c in line)
    enc = chars.encode("utf-8")
    return bytes([w - 1, h - 1, len(enc)]) + enc + body


write("bitmap_page", "two-cells", page(12, 9, [4], [(1, 5, 1, 6, True), (5, 9, 1, 6, False)], "AB"))
write("bitmap_page", "two-rows", page(16, 16, [4, 12], [(1, 6, 1, 6, True)], "xy\u00e9"))
write("bitmap_page", "utf8", page(20, 10, [5], [(1, 5, 1, 7, True), (6, 10, 1, 7, True), (11, 15, 2, 8, True)],
                                  "\u20ac\u00e9\U0001F600"))

# --- markup --------------------------------------------------------------
for i, text in enumerate([
        "plain text that wraps over more than one line of the box",
        "a<b>bold</b> and <c>big</> then <color>named</>",
        "<c:f00>red</> <c:f00f>rgba</> <c:ff0000>rrggbb</> <c:ff0000ff>8</> <c:>none</> <c:123456789>9",
        "x<<y <<b> </b></b></x> <nope>unknown</nope> < b>",
        "caf\u00e9 \u20ac \U0001F600 tab\tnew\nline\r\nend",
        "<b><c><color><b><c>deep</></></></></>",
]):
    write("markup", "label%d" % i, text.encode("utf-8"))

# --- message catalogues --------------------------------------------------
ENTRIES = [("Hello", "Hallo"), ("Play", "Spielen"), ("Quit", "Beenden"), ("Options", "Einstellungen"),
           ("caf\u00e9", "Kaffeehaus \u2615"), ("<c:f00>tagged</>", "<c:0f0>markiert</>")]


def po_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


with tempfile.TemporaryDirectory() as tmp:
    po = os.path.join(tmp, "seed.po")
    with open(po, "w", encoding="utf-8") as f:
        f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
                '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n\n')
        for k, v in ENTRIES:
            f.write("msgid %s\nmsgstr %s\n\n" % (po_string(k), po_string(v)))
        f.write('msgctxt "context"\nmsgid "Hello"\nmsgstr "Servus"\n\n')
        f.write('msgid "apple"\nmsgid_plural "apples"\nmsgstr[0] "Apfel"\nmsgstr[1] "\u00c4pfel"\n')
    for name, flags in (("little.mo", ["--endianness=little"]), ("big.mo", ["--endianness=big"]),
                        ("nohash.mo", ["--no-hash"])):
        mo = os.path.join(tmp, name)
        subprocess.run(["msgfmt", *flags, "-o", mo, po], check=True)
        write("mo", name, open(mo, "rb").read())
