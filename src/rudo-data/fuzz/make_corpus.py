#!/usr/bin/python3
"""Writes the seed corpora of the script streams' fuzz targets beside this
script:

corpus/adapters/     a picker byte (0 base64, 1 hex, 2-5 deflate with raw,
                     zlib, gzip and automatic headers), then the encoded
                     bytes, made by Python's base64, binascii and zlib;
                     and deflate data the reader refuses: a reserved block
                     type, a zlib check that does not match, data cut short
corpus/read_format/  a format length byte, a format text, then stream bytes
                     packed by Python's struct; with no format text, the
                     target's fixed format and then a counted string:
                     whole, longer than a read piece, cut short, empty

Regression inputs found by fuzzing (crash-*) are kept in the same folders."""
import base64
import binascii
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


payload = b"the quick brown fox jumps over the lazy dog " * 8 + bytes(range(256))


def deflate(wbits):
    c = zlib.compressobj(6, zlib.DEFLATED, wbits)
    return c.compress(payload) + c.flush()


write("adapters", "base64", b"\x00" + base64.b64encode(payload))
write("adapters", "base64-lines", b"\x06" + base64.encodebytes(payload[:120]))
write("adapters", "hex", b"\x01" + binascii.hexlify(payload[:200]))
write("adapters", "raw-deflate", b"\x02" + deflate(-15))
write("adapters", "zlib", b"\x03" + deflate(15))
write("adapters", "gzip", b"\x04" + deflate(31))
write("adapters", "auto-gzip", b"\x05" + deflate(31))
write("adapters", "raw-stored", b"\x08" + zlib.compressobj(0, zlib.DEFLATED, -15).compress(payload[:50]) +
      zlib.compressobj(0, zlib.DEFLATED, -15).flush())
zlib_data = bytearray(deflate(15))
zlib_data[-1] ^= 0x5A
write("adapters", "zlib-bad-check", b"\x03" + bytes(zlib_data))
write("adapters", "raw-reserved-block", b"\x02\x07\x00\x00")
write("adapters", "raw-cut-short", b"\x02" + deflate(-15)[:60])

for name, fmt, values in (("ints", "u8,s8,u16,s16,u32,s32", (1, -2, 300, -300, 70000, -70000)),
                          ("floats", "f,d", (1.5, -2.25))):
    packed = struct.pack("<" + "".join({"u8": "B", "s8": "b", "u16": "H", "s16": "h", "u32": "I", "s32": "i",
                                        "f": "f", "d": "d"}[k] for k in fmt.split(",")), *values)
    write("read_format", name, bytes([len(fmt)]) + fmt.encode() + packed)
write("read_format", "mixed", bytes([9]) + b"u8s16,x,s" + b"\x05\x01\x00abc\x00")
fixed = struct.pack("<BbHhIifd", 1, -2, 3, -4, 5, -6, 7.5, -8.25)
strings = {"string": b"hello", "string-long": b"t" * 3000, "string-empty": b""}
for name, text in strings.items():
    write("read_format", name, b"\x00" + fixed + struct.pack("<I", len(text)) + text)
write("read_format", "string-cut-short", b"\x00" + fixed + struct.pack("<I", 100) + b"abc")
