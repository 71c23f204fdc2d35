#!/usr/bin/python3
"""Writes the seed corpus of the image fuzz target into corpus/image/ beside
this script: small files written by Pillow (PNG grey, grey with alpha,
palette with transparency, RGB interlaced, RGBA, 16-bit; JPEG baseline,
progressive, grey; WebP lossy, lossless, with alpha), a PNG of a 4-entry
palette at 4 bits a pixel (kept as nibble indices) written here with zlib,
and HMG files written here from the layout in RUDOHmg.h with python3-lz4. Beside them, files each
reader refuses or stops in: cut short, a broken header, a size the file
cannot hold, a JPEG with a marker the decoder skips, bytes of no format.
Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import io
import os
import struct
import zlib

import lz4.block
import numpy as np
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "image")
os.makedirs(out, exist_ok=True)
rng = np.random.default_rng(48)


def put(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def pil(img, fmt, **kw):
    b = io.BytesIO()
    img.save(b, fmt, **kw)
    return b.getvalue()


def pixels(w, h, c):
    return rng.integers(0, 256, size=(h, w, c), dtype=np.uint8)


rgba = Image.fromarray(pixels(7, 5, 4), "RGBA")
rgb = Image.fromarray(pixels(9, 6, 3), "RGB")
grey = Image.fromarray(pixels(5, 4, 1)[:, :, 0], "L")
put("grey.png", pil(grey, "PNG"))
put("grey-alpha.png", pil(Image.fromarray(pixels(4, 3, 2), "LA"), "PNG"))
pal = rgb.convert("P", palette=Image.ADAPTIVE, colors=8)
put("palette.png", pil(pal, "PNG", transparency=0))
put("interlaced.png", pil(rgb, "PNG", interlace=1))
put("rgba.png", pil(rgba, "PNG"))
put("deep.png", pil(Image.fromarray(rng.integers(0, 65535, size=(3, 4), dtype=np.uint16)), "PNG"))
put("baseline.jpg", pil(rgb, "JPEG", quality=80))
put("progressive.jpg", pil(rgb, "JPEG", quality=60, progressive=True))
put("grey.jpg", pil(grey, "JPEG"))
put("lossy.webp", pil(rgb, "WEBP", quality=50))
put("lossless.webp", pil(rgba, "WEBP", lossless=True))
put("alpha.webp", pil(rgba, "WEBP", quality=70))


def hmg(w, h, rgba_bytes, p=0, q=0):
    block = lz4.block.compress(rgba_bytes, store_size=False)
    total = 24 + p + q + len(block)
    head = b"PGF" + bytes([p]) + struct.pack("<I", total) + b"\0" * p
    head += struct.pack("<iii", len(block), w, h) + bytes([32, 1, q, 0]) + b"\0" * q
    return head + block


put("plain.hmg", hmg(7, 5, rgba.tobytes()))
put("fillers.hmg", hmg(3, 2, bytes(range(24)), p=4, q=8))


# Files the readers refuse, or stop in part way.
base = pil(rgb, "JPEG", quality=80)
put("cut.jpg", base[: len(base) // 2])
put("bad-marker.jpg", b"\xff\xd8\xff\x01" + bytes(range(40)))
put("exif.jpg", pil(grey, "JPEG", exif=b"Exif\0\0" + bytes(24)))
png = pil(rgba, "PNG")
put("cut.png", png[: len(png) - 30])
lossy = pil(rgb, "WEBP", quality=50)
put("cut.webp", lossy[: len(lossy) * 2 // 3])
put("bad-vp8.webp", b"RIFF" + struct.pack("<I", 24) + b"WEBPVP8 " + struct.pack("<I", 12) + bytes(12))
# A lossless header of 16384 x 16384 pixels over a few bytes.
lossless = bytearray(pil(rgba, "WEBP", lossless=True))
at = lossless.index(b"VP8L") + 9
bits = int.from_bytes(lossless[at:at + 4], "little")
bits = (bits & ~0xFFFFFFF) | 0x3FFF | 0x3FFF << 14
lossless[at:at + 4] = bits.to_bytes(4, "little")
put("too-large.webp", bytes(lossless))
plain = hmg(7, 5, rgba.tobytes())
put("bad-size.hmg", plain[:4] + struct.pack("<I", len(plain) + 1) + plain[8:])
put("layout-1.hmg", plain[:23] + b"\1" + plain[24:])
put("short-block.hmg", hmg(7, 6, rgba.tobytes()))
put("no-width.hmg", plain[:12] + struct.pack("<i", 0) + plain[16:])
put("claims-4096.hmg", plain[:12] + struct.pack("<ii", 4096, 4096) + plain[20:])
put("no-format", b"neither a picture nor anything else")


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_file(width, height, depth, colour, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", zlib.compress(rows)) +
            png_chunk(b"IEND", b""))


# Five pixels a row, two to a byte, each row behind its filter byte.
plte = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 40, 40, 40]))
put("palette-4bit.png", png_file(5, 3, 4, 3, b"".join(bytes([0, 0x01, 0x23, 0x10]) for _ in range(3)), plte))
# 60000 x 60000 grey pixels claimed by a file of a hundred bytes.
put("claims-60000.png", png_file(60000, 60000, 8, 0, bytes(61)))
