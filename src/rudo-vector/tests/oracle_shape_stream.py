# An independent codec of vector shape streams, written from the format's
# table. "decode FILE" prints the records of a stream, one per line:
#   S code value...     a style record
#   H type data...      a shape (combo: H 0 n, then its children's records)
#   E                   the end code
# and "roundtrip IN OUT" decodes IN and encodes the records again into OUT.
import struct
import sys

# code: (struct format of the value)
STYLE = {0: "<B", 1: "<I", 2: "<B", 3: "<I", 4: "<f", 5: "<B", 6: "<I", 7: "<f", 8: "<f", 9: "<B", 10: "<B",
         11: "<f", 12: "<B", 13: "<H", 14: "<f", 15: "<f", 16: "<3f", 17: "<I", 18: "<B", 19: "<I", 20: "<B",
         21: "<6f", 22: "<i", 23: "<i", 24: "<f"}


class Reader:
    def __init__(self, data):
        self.d, self.p = data, 0

    def take(self, fmt):
        n = struct.calcsize(fmt)
        if self.p + n > len(self.d):
            raise EOFError
        v = struct.unpack_from(fmt, self.d, self.p)
        self.p += n
        return v


def read_sequence(r, out):
    """One shape sequence: style records, then the shape. False at the end."""
    while True:
        (code,) = r.take("<B")
        if code in STYLE:
            out.append(("S", code) + r.take(STYLE[code]))
        elif code == 26:
            out.append(("E",))
            return False
        elif code == 25:
            (t,) = r.take("<B")
            if t == 0:
                (n,) = r.take("<H")
                out.append(("H", 0, n))
                for _ in range(n):
                    read_sequence(r, out)
            elif t in (1, 3):
                out.append(("H", t) + r.take("<4f"))
            elif t == 2:
                (n,) = r.take("<H")
                pts = r.take("<%df" % (2 * n)) if n else ()
                (closed,) = r.take("<B")
                out.append(("H", 2, n) + pts + (closed,))
            else:
                raise ValueError("type %d" % t)
            return True


def decode(data):
    r, out = Reader(data), []
    while read_sequence(r, out):
        pass
    return out


def encode(records):
    b = bytearray()
    for rec in records:
        if rec[0] == "S":
            b += struct.pack("<B", rec[1]) + struct.pack(STYLE[rec[1]], *rec[2:])
        elif rec[0] == "E":
            b += b"\x1a"
        else:
            t = rec[1]
            b += struct.pack("<BB", 25, t)
            if t == 0:
                b += struct.pack("<H", rec[2])
            elif t in (1, 3):
                b += struct.pack("<4f", *rec[2:6])
            else:
                n = rec[2]
                b += struct.pack("<H", n) + struct.pack("<%df" % (2 * n), *rec[3:3 + 2 * n]) + struct.pack("<B", rec[-1])
    return bytes(b)


if sys.argv[1] == "decode":
    for rec in decode(open(sys.argv[2], "rb").read()):
        print(" ".join(str(x) for x in rec))
else:
    data = open(sys.argv[2], "rb").read()
    open(sys.argv[3], "wb").write(encode(decode(data)))
