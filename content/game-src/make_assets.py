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
    write_tone(os.path.join(sounds, "bump.wav"), (180, 90), 0.12)
    write_tone(os.path.join(sounds, "pickup.wav"), (880, 1320), 0.15)
    write_tone(os.path.join(sounds, "spawn.wav"), (300, 600), 0.2)
    bank = {
        "path": "bank:/Demo",
        "buses": [{"path": "bus:/sfx"}],
        "events": [
            {"path": "event:/" + name, "sound": name + ".wav", "bus": "bus:/sfx", "oneshot": True}
            for name in ("bump", "pickup", "spawn")
        ],
    }
    with open(os.path.join(sounds, "bank.json"), "w") as f:
        json.dump(bank, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
