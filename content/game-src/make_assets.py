#!/usr/bin/env python3
"""Writes the demo game's assets into a folder: the images (PNG), the sounds
(WAV) and the bank description that studiobank compiles.

    make_assets.py OUT_FOLDER

The images go into OUT_FOLDER/pack (the folder the build packs into the
game's archive, where the compiled bank joins them), the sounds and the bank
description into OUT_FOLDER/sounds. Everything is drawn from code with the standard library alone, so the build
needs nothing beyond Python itself. The pixels are flat colours with hard
edges: the end-to-end tests compare frames with a tolerance that a sprite
moved by one pixel must exceed.
"""
import json
import math
import os
import struct
import sys
import wave
import zlib

TILE = 16


def write_png(path, width, height, pixels):
    """pixels: a function (x, y) -> (r, g, b, a), row 0 at the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixels(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def tiles(x, y):
    """The tile sheet, four tiles in a row: floor, floor with a speck, wall,
    water."""
    kind, u, v = x // TILE, x % TILE, y
    if kind == 0:
        return (70, 120, 60, 255) if (u + v) % 8 else (80, 132, 68, 255)
    if kind == 1:
        return (96, 86, 70, 255) if not (5 <= u <= 7 and 9 <= v <= 10) else (130, 120, 96, 255)
    if kind == 2:
        mortar = v % 8 == 7 or (u + (4 if v // 8 else 0)) % 16 == 15
        return (60, 60, 72, 255) if mortar else (140, 140, 160, 255)
    return (40, 80, 170, 255) if (u // 4 + v // 4) % 2 else (50, 96, 190, 255)


def player(x, y):
    d = math.hypot(x - 7.5, y - 7.5)
    if d > 7.2:
        return (0, 0, 0, 0)
    if y < 7 and x in (5, 10) and y in (5, 6):
        return (20, 20, 30, 255)  # eyes, in the upper half
    return (230, 200, 60, 255) if d < 6.2 else (120, 90, 20, 255)


def crate(x, y):
    edge = x in (0, 15) or y in (0, 15)
    cross = x == y or x == 15 - y
    if edge:
        return (90, 52, 20, 255)
    return (120, 72, 30, 255) if cross else (180, 120, 60, 255)


def coin(x, y):
    d = math.hypot(x - 3.5, y - 3.5)
    if d > 3.6:
        return (0, 0, 0, 0)
    return (255, 230, 90, 255) if d < 2.4 else (200, 150, 30, 255)


def enemy(x, y):
    """A red slime: a dome on a flat base, two white eyes."""
    d = math.hypot((x - 7.5) / 7.2, (y - 9.5) / 6.5)
    if y > 14 or d > 1:
        return (0, 0, 0, 0)
    if y in (7, 8) and x in (5, 6, 9, 10):
        return (255, 255, 255, 255) if x in (5, 9) else (30, 10, 10, 255)
    return (200, 50, 60, 255) if d < 0.8 else (130, 20, 40, 255)


def spark(x, y):
    """A particle of the coin burst: plain white, tinted by the particle."""
    return (255, 255, 255, 255)


# The HUD's pixel font: 5 x 7 glyphs, '#' is ink. Each glyph sits in a cell
# of 6 x 8 on the page; the description below tells the engine where.
FONT_CELL_W, FONT_CELL_H, FONT_PER_ROW = 6, 8, 16
GLYPHS = {
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    "6": ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    "9": [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "J": ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    ":": ["     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     "],
    "/": ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
    "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    ".": ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    "!": ["  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "],
    " ": ["     "] * 7,
}


def font_page_size():
    rows = (len(GLYPHS) + FONT_PER_ROW - 1) // FONT_PER_ROW
    return FONT_PER_ROW * FONT_CELL_W, rows * FONT_CELL_H


def font_pixel(x, y):
    order = sorted(GLYPHS)
    cell = (y // FONT_CELL_H) * FONT_PER_ROW + x // FONT_CELL_W
    u, v = x % FONT_CELL_W, y % FONT_CELL_H
    if cell >= len(order) or u >= 5 or v >= 7:
        return (0, 0, 0, 0)
    return (255, 255, 255, 255) if GLYPHS[order[cell]][v][u] == "#" else (0, 0, 0, 0)


def write_font_description(path, page_name):
    """A BMFont text description of the page: size 7 (a glyph's height), a
    line of 9, every glyph advancing 6."""
    width, height = font_page_size()
    lines = [
        'info face="demo" size=7 bold=0 italic=0 unicode=1 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1',
        "common lineHeight=9 base=7 scaleW=%d scaleH=%d pages=1 packed=0" % (width, height),
        'page id=0 file="%s"' % page_name,
        "chars count=%d" % len(GLYPHS),
    ]
    for i, ch in enumerate(sorted(GLYPHS)):
        x, y = (i % FONT_PER_ROW) * FONT_CELL_W, (i // FONT_PER_ROW) * FONT_CELL_H
        lines.append("char id=%d x=%d y=%d width=5 height=7 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15"
                     % (ord(ch), x, y))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_tune(path, rate=22050):
    """The music: a four-bar loop of soft square-ish notes, ending where it
    starts so the loop has no click."""
    notes = [60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65, 60, 64, 67, 64]
    beat = 0.25
    frames = bytearray()
    for note in notes:
        f = 440.0 * 2 ** ((note - 69) / 12)
        n = int(beat * rate)
        for i in range(n):
            t = i / rate
            env = min(1.0, i / 200) * (1 - i / n) ** 2
            s = math.sin(2 * math.pi * f * t) + 0.3 * math.sin(6 * math.pi * f * t)
            frames.extend(struct.pack("<h", int(5000 * env * s)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def write_tone(path, freqs, seconds, rate=22050):
    """A sine sweep through the given frequencies, fading out."""
    n = int(seconds * rate)
    frames = bytearray()
    phase = 0.0
    for i in range(n):
        t = i / n
        f = freqs[0] + (freqs[1] - freqs[0]) * t
        phase += 2 * math.pi * f / rate
        frames.extend(struct.pack("<h", int(12000 * (1 - t) * math.sin(phase))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_assets.py OUT_FOLDER")
    out = sys.argv[1]
    sounds = os.path.join(out, "sounds")
    pack = os.path.join(out, "pack")
    os.makedirs(sounds, exist_ok=True)
    os.makedirs(pack, exist_ok=True)
    write_png(os.path.join(pack, "tiles.png"), 4 * TILE, TILE, tiles)
    write_png(os.path.join(pack, "player.png"), 16, 16, player)
    write_png(os.path.join(pack, "crate.png"), 16, 16, crate)
    write_png(os.path.join(pack, "coin.png"), 8, 8, coin)
    write_png(os.path.join(pack, "enemy.png"), 16, 16, enemy)
    write_png(os.path.join(pack, "spark.png"), 4, 4, spark)
    write_png(os.path.join(pack, "font.png"), *font_page_size(), font_pixel)
    write_font_description(os.path.join(pack, "font.fnt"), "font.png")
    write_tune(os.path.join(sounds, "music.wav"))
    write_tone(os.path.join(sounds, "hit.wav"), (220, 110), 0.25)
    write_tone(os.path.join(sounds, "bump.wav"), (180, 90), 0.12)
    write_tone(os.path.join(sounds, "pickup.wav"), (880, 1320), 0.15)
    write_tone(os.path.join(sounds, "spawn.wav"), (300, 600), 0.2)
    bank = {
        "path": "bank:/Demo",
        "buses": [{"path": "bus:/sfx"}, {"path": "bus:/music"}],
        "events": [
            {"path": "event:/" + name, "sound": name + ".wav", "bus": "bus:/sfx", "oneshot": True}
            for name in ("bump", "pickup", "spawn", "hit")
        ] + [{"path": "event:/music", "sound": "music.wav", "bus": "bus:/music", "loop": True}],
    }
    with open(os.path.join(sounds, "bank.json"), "w") as f:
        json.dump(bank, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
