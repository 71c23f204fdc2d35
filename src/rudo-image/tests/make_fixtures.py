#!/usr/bin/python3
# Writes the image fixtures of the decoder tests into a folder, each with
# the pixels an outside decoder gives for it (Pillow, djpeg), so the tests
# compare the engine's decoders with tools the project did not write.
#
#   make_fixtures.py OUTDIR
#
# For each fixture NAME.ext it writes NAME.expect (raw rows, top first) and
# a line "NAME.ext width height bytes_per_pixel kind" in OUTDIR/manifest.txt.
import io, os, struct, subprocess, sys, zlib

import numpy as np
from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = np.random.default_rng(34)
manifest = []


def expect(name, arr, kind):
    arr = np.ascontiguousarray(arr, dtype=np.uint8)
    h, w = arr.shape[0], arr.shape[1]
    bpp = 1 if arr.ndim == 2 else arr.shape[2]
    open(os.path.join(out, name + ".expect"), "wb").write(arr.tobytes())
    manifest.append("%s %d %d %d %s" % (name, w, h, bpp, kind))


def save(img, name, **kw):
    img.save(os.path.join(out, name), **kw)
    return os.path.join(out, name)


# ---- PNG, compared with Pillow's own decode
rgb = rng.integers(0, 256, (5, 7, 3), dtype=np.uint8)
rgba = rng.integers(0, 256, (6, 9, 4), dtype=np.uint8)
grey = rng.integers(0, 256, (4, 3), dtype=np.uint8)
la = rng.integers(0, 256, (3, 5, 2), dtype=np.uint8)
for arr, mode, name, kind in ((rgb, "RGB", "rgb.png", "RGB_888"), (rgba, "RGBA", "rgba.png", "RGBA_8888"),
                              (grey, "L", "grey.png", "A_8"), (la, "LA", "la.png", "LA_8")):
    p = save(Image.fromarray(arr, mode), name)
    expect(name, np.array(Image.open(p)), kind)

# 16-bit grey: the reader keeps the high byte.
g16 = rng.integers(0, 65536, (4, 6), dtype=np.uint16)
p = save(Image.fromarray(g16, "I;16"), "grey16.png")
expect("grey16.png", (np.array(Image.open(p)).astype(np.uint32) >> 8).astype(np.uint8), "A_8")

# 1-bit grey: one byte per pixel holding 0 or 1.
bits = rng.integers(0, 2, (5, 11), dtype=np.uint8)
p = save(Image.fromarray(bits * 255).convert("1"), "grey1.png")
expect("grey1.png", (np.array(Image.open(p)) != 0).astype(np.uint8), "A_8")

# Palettes at bit depths 1, 2, 4 and 8, the larger ones with transparency.
for colours, bitsArg, name in ((2, 1, "pal1.png"), (4, 2, "pal2.png"), (16, 4, "pal4.png"), (200, 8, "pal8.png")):
    idx = rng.integers(0, colours, (6, 10), dtype=np.uint8)
    img = Image.fromarray(idx, "P")
    pal = rng.integers(0, 256, colours * 3, dtype=np.uint8).tolist()
    img.putpalette(pal)
    kw = {"bits": bitsArg}
    if colours >= 16:
        kw["transparency"] = bytes(rng.integers(0, 256, colours, dtype=np.uint8).tolist())
    p = save(img, name, **kw)
    back = Image.open(p)
    expect(name, np.array(back.convert("RGBA")), "RGBA_8888" if colours >= 16 else "RGB_888")
    expect(name + ".index", np.array(back), "INDEX")
    # Palette entries as RGBA rows (alpha 255 where no transparency).
    palette = np.array(back.getpalette()[:colours * 3], dtype=np.uint8).reshape(-1, 3)
    alpha = np.full((colours, 1), 255, dtype=np.uint8)
    if "transparency" in back.info:
        t = back.info["transparency"]
        t = np.frombuffer(t, dtype=np.uint8) if isinstance(t, bytes) else np.array([t])
        alpha[:len(t), 0] = t[:colours]
    expect(name + ".palette", np.concatenate([palette, alpha], axis=1).reshape(1, colours, 4), "PALETTE")

# Interlaced (Adam7) RGB, written by ImageMagick, checked against Pillow.
src = save(Image.fromarray(rng.integers(0, 256, (13, 17, 3), dtype=np.uint8), "RGB"), "plain_for_interlace.png")
p = os.path.join(out, "interlaced.png")
subprocess.run(["convert", src, "-interlace", "PNG", "PNG24:" + p], check=True)
expect("interlaced.png", np.array(Image.open(p).convert("RGB")), "RGB_888")

# ---- JPEG, compared with libjpeg's own tool (djpeg)
for arr, mode, name, kind in ((rng.integers(0, 256, (16, 24, 3), dtype=np.uint8), "RGB", "rgb.jpg", "RGB_888"),
                              (rng.integers(0, 256, (9, 13), dtype=np.uint8), "L", "grey.jpg", "A_8")):
    p = save(Image.fromarray(arr, mode), name, quality=90)
    pnm = subprocess.run(["djpeg", "-pnm", p], check=True, capture_output=True).stdout
    expect(name, np.array(Image.open(io.BytesIO(pnm))), kind)

# ---- WebP: lossless compared with Pillow byte for byte, lossy only for size
p_src = save(Image.fromarray(rgba, "RGBA"), "for_webp.png")
p = os.path.join(out, "lossless.webp")
subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", p_src, "-o", p], check=True)
expect("lossless.webp", np.array(Image.open(p).convert("RGBA")), "RGBA_8888")
p_src = save(Image.fromarray(rng.integers(0, 256, (60, 100, 3), dtype=np.uint8), "RGB"), "for_webp_rgb.png")
p = os.path.join(out, "rgb100x60.webp")
subprocess.run(["cwebp", "-quiet", "-lossless", p_src, "-o", p], check=True)
expect("rgb100x60.webp", np.array(Image.open(p).convert("RGB")), "RGB_888")

# ---- hostile files: each must end with no pixels and a clear error
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

sig = b"\x89PNG\r\n\x1a\n"
ihdr_huge = chunk(b"IHDR", struct.pack(">IIBBBBB", 65535, 65535, 8, 6, 0, 0, 0))
small_idat = chunk(b"IDAT", zlib.compress(b"\0" * 100))
open(os.path.join(out, "huge.png"), "wb").write(sig + ihdr_huge + small_idat + chunk(b"IEND", b""))
good = open(os.path.join(out, "rgb.png"), "rb").read()
at = good.index(b"IDAT")
length = struct.unpack(">I", good[at - 4:at])[0]
open(os.path.join(out, "short_idat.png"), "wb").write(good[:at + 4 + length // 2])
bad = bytearray(good)
bad[at + 4 + length] ^= 0xFF  # the chunk's CRC
open(os.path.join(out, "bad_crc.png"), "wb").write(bytes(bad))
open(os.path.join(out, "signature_only.png"), "wb").write(sig)

jpg = open(os.path.join(out, "rgb.jpg"), "rb").read()
sos = jpg.index(b"\xff\xda")
open(os.path.join(out, "truncated.jpg"), "wb").write(jpg[:sos + 40])  # inside the entropy data
dht = jpg.index(b"\xff\xc4")
bad = bytearray(jpg)
for i in range(dht + 5, dht + 21):  # the 16 code-length counts: more codes than bits allow
    bad[i] = 0xFF
open(os.path.join(out, "bad_huffman.jpg"), "wb").write(bytes(bad))
sof = jpg.index(b"\xff\xc0")
bad = bytearray(jpg)
bad[sof + 5:sof + 9] = struct.pack(">HH", 65500, 65500)  # the largest libjpeg takes
open(os.path.join(out, "huge.jpg"), "wb").write(bytes(bad))

webp = open(os.path.join(out, "lossless.webp"), "rb").read()
open(os.path.join(out, "truncated.webp"), "wb").write(webp[:len(webp) // 2])
# A lossless header claiming 16384 x 16384 over a few bytes of stream.
vp8l = b"\x2f" + struct.pack("<I", (16383) | (16383 << 14)) + b"\0" * 8
riff = b"WEBP" + b"VP8L" + struct.pack("<I", len(vp8l)) + vp8l
open(os.path.join(out, "huge.webp"), "wb").write(b"RIFF" + struct.pack("<I", len(riff)) + riff)

open(os.path.join(out, "manifest.txt"), "w").write("\n".join(manifest) + "\n")
