#!/usr/bin/python3
"""Writes the seed corpus of the zip fuzz target into corpus/zip/ beside this
script: small valid archives made by Python's zipfile (stored and deflated
entries, nested folders, an empty entry, a comment, bytes in front of the
archive, data descriptors from an unseekable writer, an entry over the size
read whole, and the same with a wrong check value). Regression inputs found
by fuzzing live in the same folder as crash-*; they are kept, not rewritten."""
import io
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "zip")
os.makedirs(out, exist_ok=True)


def archive(entries, comment=b"", prefix=b"", method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    buf.write(prefix)
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
        z.comment = comment
    return buf.getvalue()


class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def streamed():
    sink = Unseekable()
    with zipfile.ZipFile(sink, "w", zipfile.ZIP_DEFLATED) as z:
        with z.open("s/streamed.txt", "w") as f:
            f.write(b"streamed entry " * 20)
    return bytes(sink.data)


text = b"alpha beta gamma delta\n" * 40
seeds = {
    "stored.zip": archive([("a.txt", b"hello"), ("dir/b.txt", text[:100])], method=zipfile.ZIP_STORED),
    "deflated.zip": archive([("x/y/z.lua", text), ("empty", b""), ("x/w.bin", bytes(range(256)))]),
    "comment.zip": archive([("c.txt", b"comment")], comment=b"an archive comment"),
    "prefixed.zip": archive([("p.txt", text[:64])], prefix=b"#!prefix bytes\n" * 4),
    "streamed.zip": streamed(),
    # Over the 16 KiB read whole: inflated window by window, and once more
    # from the start after the seek back.
    "windows.zip": archive([("big/pattern.bin", bytes(range(256)) * 160)]),
}
# The same with the check value of its data wrong in both headers.
bad = bytearray(seeds["windows.zip"])
for signature, at in ((b"PK\x03\x04", 14), (b"PK\x01\x02", 16)):
    bad[bad.index(signature) + at] ^= 0xFF
seeds["windows-bad-crc.zip"] = bytes(bad)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
