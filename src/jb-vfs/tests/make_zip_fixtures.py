#!/usr/bin/python3
"""Writes the zip fixtures of the file-system tests into a folder.

good.zip     100 bytes of other data, then a zip made by zipfile with stored
             and deflated entries (16384 and 16385 bytes among them), nested
             directories and a 1000-byte archive comment.
expected/    the same files, as plain files, for byte-for-byte comparison.
hostile/     malformed and unsafe archives; hostile.txt lists, per line,
             "<file> <mount expected: ok|fail> [<entry> <open expected: ok|fail>]..."
stream.zip   written to an unseekable stream, so entries use data
             descriptors (flag bit 3, zero sizes in the local headers).
"""
import io
import os
import random
import struct
import sys
import zipfile
import zlib

out = sys.argv[1]
os.makedirs(os.path.join(out, "expected"), exist_ok=True)
os.makedirs(os.path.join(out, "hostile"), exist_ok=True)

rng = random.Random(1234)


def noise(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def text(n):
    words = [b"alpha", b"beta", b"gamma", b"delta", b"\xff\xfe", b"\n", b"line\n"]
    data = bytearray()
    while len(data) < n:
        data += rng.choice(words) + b" "
    return bytes(data[:n])


files = {
    "readme.txt": (b"first line\nsecond line is a little longer\n\nlast", zipfile.ZIP_STORED),
    "img/logo.png": (noise(3000), zipfile.ZIP_DEFLATED),
    "img/icons/ff.bin": (b"\xff" * 40 + b"\x00\xff", zipfile.ZIP_STORED),
    "data/exact16384.bin": (text(16384), zipfile.ZIP_DEFLATED),
    "data/over16385.bin": (text(16385), zipfile.ZIP_DEFLATED),
    "data/stored16385.bin": (noise(16385), zipfile.ZIP_STORED),
    "data/big.bin": (text(70000) + noise(30001), zipfile.ZIP_DEFLATED),
    "data/bigstored.bin": (noise(50000), zipfile.ZIP_STORED),
    "data/empty.txt": (b"", zipfile.ZIP_STORED),
    "data/numbers.txt": (b"12 -7 3.25 0x1F 1e3 word tail", zipfile.ZIP_DEFLATED),
    "lines.txt": (b"short\n" + b"x" * 100 + b"\nend", zipfile.ZIP_DEFLATED),
}

buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as z:
    z.writestr(zipfile.ZipInfo("a/b/"), b"")
    z.writestr("a/b/c.txt", b"nested", zipfile.ZIP_DEFLATED)
    for name, (data, method) in files.items():
        z.writestr(name, data, method)
    z.comment = b"C" * 1000
with open(os.path.join(out, "good.zip"), "wb") as f:
    f.write(b"P" * 100)
    f.write(buf.getvalue())
for name, (data, _) in list(files.items()) + [("a/b/c.txt", (b"nested", 0))]:
    path = os.path.join(out, "expected", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# --- an archive written to a stream that cannot seek -------------------------
class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


stream = Unseekable()
with zipfile.ZipFile(stream, "w") as z:
    z.writestr("s/one.txt", b"streamed one\n" * 50, zipfile.ZIP_DEFLATED)
    z.writestr("s/two.bin", noise(5000), zipfile.ZIP_STORED)
    z.writestr("top.txt", b"top", zipfile.ZIP_DEFLATED)
with open(os.path.join(out, "stream.zip"), "wb") as f:
    f.write(bytes(stream.data))


# --- hostile archives --------------------------------------------------------
def simple_zip(entries, comment=b""):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for name, data, method in entries:
            z.writestr(zipfile.ZipInfo(name) if name.endswith("/") else name, data, method)
        z.comment = comment
    return bytearray(b.getvalue())


def eocd_pos(data):
    return data.rfind(b"PK\x05\x06")


def cd_pos(data):
    return struct.unpack_from("<I", data, eocd_pos(data) + 16)[0]


base_entries = [("ok.txt", b"fine data " * 20, zipfile.ZIP_DEFLATED),
                ("big.bin", text(20000), zipfile.ZIP_DEFLATED)]
base = simple_zip(base_entries)
lines = []


def hostile(name, data, mount, *entries):
    with open(os.path.join(out, "hostile", name), "wb") as f:
        f.write(bytes(data))
    lines.append(" ".join([name, mount] + list(entries)))


# The smallest archive: an end record alone.
hostile("empty.zip", simple_zip([]), "ok")
hostile("truncated_half.zip", base[: len(base) // 2], "fail")
hostile("truncated_eocd.zip", base[:-5], "fail")
hostile("only_signature.zip", b"PK\x05\x06", "fail")

d = bytearray(base)
struct.pack_into("<I", d, eocd_pos(d) + 16, 0x7FFFFFF0)  # offset past everything
hostile("bad_cd_offset.zip", d, "fail")

d = bytearray(base)
struct.pack_into("<I", d, eocd_pos(d) + 12, 0xFFFFFF00)  # size past the start
hostile("bad_cd_size.zip", d, "fail")

d = bytearray(base)
struct.pack_into("<HH", d, eocd_pos(d) + 8, 0xFFFF, 0xFFFF)  # huge counts
hostile("huge_count.zip", d, "fail")

d = bytearray(base)
struct.pack_into("<H", d, eocd_pos(d) + 4, 1)  # another disk
hostile("multi_disk.zip", d, "fail")

# A central header whose name length runs past the directory.
d = bytearray(base)
struct.pack_into("<H", d, cd_pos(d) + 28, 0xFFFF)
hostile("name_past_end.zip", d, "fail")

# An extra field length running past the directory.
d = bytearray(base)
struct.pack_into("<H", d, cd_pos(d) + 30, 0xFFF0)
hostile("extra_past_end.zip", d, "fail")

# The last central header's comment running past the directory into the end
# record: every header starts inside, so only a bound on each header's
# lengths sees it.
d = bytearray(base)
cd = cd_pos(d)
second = cd + 46 + struct.unpack_from("<H", d, cd + 28)[0]
struct.pack_into("<H", d, second + 32, 40)
hostile("comment_past_end.zip", d, "fail")

# Local header offsets pointing into the central directory, and past the file.
d = bytearray(base)
cd = cd_pos(d)
struct.pack_into("<I", d, cd + 42, cd)
hostile("local_in_cd.zip", d, "ok", "ok.txt", "fail", "big.bin", "ok")
d = bytearray(base)
struct.pack_into("<I", d, cd_pos(d) + 42, 0x7FFFFF00)
hostile("local_past_end.zip", d, "ok", "ok.txt", "fail", "big.bin", "ok")

# Both entries' local offsets at the same header (overlapping records): the
# second entry's sizes and CRC do not match the first's data.
d = bytearray(base)
cd = cd_pos(d)
second = cd + 46 + struct.unpack_from("<H", d, cd + 28)[0]
struct.pack_into("<I", d, second + 42, 0)
hostile("overlap.zip", d, "ok", "ok.txt", "ok", "big.bin", "fail")

# Sizes past the end of the file (central and local), small and large entries.
d = bytearray(base)
cd = cd_pos(d)
struct.pack_into("<I", d, cd + 20, 0x7FFFFFFF)   # compressed size
# The deflate stream ends by itself, so the entry still reads correctly.
hostile("compsize_past_end.zip", d, "ok", "ok.txt", "ok", "big.bin", "ok")
d = bytearray(base)
cd = cd_pos(d)
second = cd + 46 + struct.unpack_from("<H", d, cd + 28)[0]
struct.pack_into("<I", d, second + 24, 0x7FFFFFFF)  # uncompressed size of big.bin
struct.pack_into("<I", d, second + 20, 0x7FFFFFFF)
hostile("size_past_end.zip", d, "ok", "ok.txt", "ok", "big.bin", "fail")

# A flipped byte in each entry's data: the CRC must catch it.
d = bytearray(base)
cd = cd_pos(d)
for off in (0, 46 + struct.unpack_from("<H", d, cd + 28)[0]):
    h = cd + off
    local = struct.unpack_from("<I", d, h + 42)[0]
    n, e = struct.unpack_from("<HH", d, local + 26)
    csize = struct.unpack_from("<I", d, h + 20)[0]
    d[local + 30 + n + e + csize // 2] ^= 0x55
hostile("crc_corrupt.zip", d, "ok", "ok.txt", "fail", "big.bin", "fail")

# A stored entry whose CRC field alone is wrong.
d = simple_zip([("s.txt", b"stored bytes", zipfile.ZIP_STORED),
                ("b.bin", noise(20000), zipfile.ZIP_STORED)])
cd = cd_pos(d)
struct.pack_into("<I", d, cd + 16, 0x12345678)
second = cd + 46 + struct.unpack_from("<H", d, cd + 28)[0]
struct.pack_into("<I", d, second + 16, 0x12345678)
hostile("crc_field.zip", d, "ok", "s.txt", "fail", "b.bin", "fail")

# Unknown compression methods (bzip2 12, lzma 14) in both headers.
d = bytearray(base)
cd = cd_pos(d)
second = cd + 46 + struct.unpack_from("<H", d, cd + 28)[0]
for h, m in ((cd, 12), (second, 14)):
    struct.pack_into("<H", d, h + 10, m)
    local = struct.unpack_from("<I", d, h + 42)[0]
    struct.pack_into("<H", d, local + 8, m)
hostile("unknown_method.zip", d, "ok", "ok.txt", "fail", "big.bin", "fail")

# Garbage instead of deflate data.
d = simple_zip([("g.txt", b"q" * 500, zipfile.ZIP_DEFLATED)])
cd = cd_pos(d)
local = struct.unpack_from("<I", d, cd + 42)[0]
n, e = struct.unpack_from("<HH", d, local + 26)
csize = struct.unpack_from("<I", d, cd + 20)[0]
d[local + 30 + n + e: local + 30 + n + e + csize] = noise(csize)
hostile("garbage_deflate.zip", d, "ok", "g.txt", "fail")

# Names that would reach outside a copy destination are left out.
slip = simple_zip([("../evil.txt", b"x", 0), ("a/../../evil2.txt", b"x", 0),
                   ("C:/evil3.txt", b"x", 0), ("dir\\evil4.txt", b"x", 0),
                   ("./evil5.txt", b"x", 0), ("a//evil6.txt", b"x", 0),
                   ("../", b"", 0), ("/abs.txt", b"rooted", 0),
                   ("safe/kept.txt", b"kept", 0), ("dots..name", b"dots", 0)])
hostile("slip.zip", slip, "ok", "safe/kept.txt", "ok", "abs.txt", "ok", "dots..name", "ok",
        "evil.txt", "fail", "evil2.txt", "fail", "evil3.txt", "fail",
        "evil4.txt", "fail", "dir/evil4.txt", "fail", "evil5.txt", "fail",
        "a/evil6.txt", "fail", "evil6.txt", "fail")

# A random-noise file and a zero-length file.
hostile("noise.zip", noise(5000), "fail")
hostile("zero.zip", b"", "fail")

with open(os.path.join(out, "hostile", "hostile.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
