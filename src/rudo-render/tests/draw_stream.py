#!/usr/bin/python3
"""Reads a recorded shape's command stream with struct, independently of the
engine's replay, and prints one line per record:

    line x0 y0 z0 x1 y1 z1 | color 0xAABBGGRR | width w | point x y z |
    triangle ax ay az bx by bz cx cy cz

then "bytes N". Each record is a little-endian u32 code followed by its
operands (floats, or a u32 colour). An unknown code or a short record ends
the listing with "stop at OFFSET"."""
import struct
import sys

RECORDS = {1: ("line", "<6f"), 2: ("color", "<I"), 3: ("width", "<f"), 4: ("point", "<3f"), 5: ("triangle", "<9f")}


def main(path):
    data = open(path, "rb").read()
    at = 0
    while at < len(data):
        if at + 4 > len(data):
            print("stop at %d" % at)
            break
        (code,) = struct.unpack_from("<I", data, at)
        if code not in RECORDS:
            print("stop at %d" % at)
            break
        name, fmt = RECORDS[code]
        size = struct.calcsize(fmt)
        if at + 4 + size > len(data):
            print("stop at %d" % at)
            break
        values = struct.unpack_from(fmt, data, at + 4)
        if code == 2:
            print("color 0x%08X" % values[0])
        else:
            print(name + "".join(" %g" % v for v in values))
        at += 4 + size
    print("bytes %d" % len(data))


if __name__ == "__main__":
    main(sys.argv[1])
