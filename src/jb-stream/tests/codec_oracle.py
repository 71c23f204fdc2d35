"""Independent reference codecs for the stream tests.

usage: codec_oracle.py COMMAND INFILE OUTFILE [ARGS]
  b64enc | b64dec | hexenc | hexdec
  deflate LEVEL WBITS      zlib.compressobj(LEVEL, DEFLATED, WBITS)
  inflate WBITS            zlib.decompressobj(WBITS); fails on incomplete data
"""
import base64
import binascii
import sys
import zlib


def main():
    cmd, src, dst = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(src, "rb") as f:
        data = f.read()
    if cmd == "b64enc":
        out = base64.b64encode(data)
    elif cmd == "b64dec":
        out = base64.b64decode(data, validate=True)
    elif cmd == "hexenc":
        out = binascii.hexlify(data)
    elif cmd == "hexdec":
        out = binascii.unhexlify(data)
    elif cmd == "deflate":
        level, wbits = int(sys.argv[4]), int(sys.argv[5])
        c = zlib.compressobj(level, zlib.DEFLATED, wbits)
        out = c.compress(data) + c.flush()
    elif cmd == "inflate":
        wbits = int(sys.argv[4])
        d = zlib.decompressobj(wbits)
        out = d.decompress(data)
        if not d.eof:
            sys.stderr.write("incomplete deflate data\n")
            sys.exit(3)
    else:
        sys.exit(2)
    with open(dst, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
