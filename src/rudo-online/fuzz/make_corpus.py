#!/usr/bin/python3
"""Writes the seed corpus of the cloud-save pack's fuzz target into
corpus/save_pack/ beside this script: packs in the layout RUDOSteamworks
documents (magic, entry count, 144-byte entries of path, kind, size, mode
and data offset, then the file contents), written here with struct: the
folder alone, files at the top, nested folders, an empty file; and packs
the unpacking refuses in part: one entry of each kind of refusal, a file
over a folder of the same name, fewer entries than the count claims, no
entries at all.

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "save_pack")
os.makedirs(out, exist_ok=True)


def pack(folders, files):
    entries = [("./", 1, 0, 0o40755, 0)] + [(f, 1, 0, 0o40755, 0) for f in folders]
    offset = 8 + 144 * (len(entries) + len(files))
    data = b""
    for name, content in files:
        entries.append((name, 2, len(content), 0o100644, offset + len(data)))
        data += content
    table = b"".join(p.encode().ljust(128, b"\0") + struct.pack("<IIII", k, s, m, o) for p, k, s, m, o in entries)
    return struct.pack("<II", 0x2A42A42A, len(entries)) + table + data


def raw(entries, data=b"", count=None):
    """A pack of entries given as they stand: (path bytes, kind, size, offset)."""
    table = b"".join(p.ljust(128, b"\0")[:128] + struct.pack("<IIII", k, s, 0o100644, o) for p, k, s, o in entries)
    n = len(entries) if count is None else count
    return struct.pack("<II", 0x2A42A42A, n) + table + data


def put(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


put("empty", pack([], []))
put("files", pack([], [("slot1.sav", b"save data " * 5), ("settings.txt", b"volume=3\n")]))
put("nested", pack(["profiles", "profiles/a"], [("profiles/a/progress.bin", bytes(range(64))), ("empty.txt", b"")]))

# Every entry refused but the last: an empty path, an absolute one (either
# separator), an empty component, a "." and a ".." component, a path of 128
# bytes without its terminator, an unknown kind, a file whose bytes lie past
# the end of the pack.
refused = [(b"", 1, 0, 0), (b"/abs", 2, 1, 0), (b"\\abs", 1, 0, 0), (b"a//b", 1, 0, 0), (b"a/./b", 1, 0, 0),
           (b"a/../b", 1, 0, 0), (b"p" * 128, 2, 0, 0), (b"odd", 3, 0, 0), (b"far", 2, 10, 1 << 20)]
refused.append((b"kept", 2, 3, 8 + 144 * (len(refused) + 1)))
put("refusals", raw(refused, b"abc"))
put("file-over-folder", raw([(b"x", 1, 0, 0), (b"x", 2, 1, 8 + 144 * 2)], b"!"))
put("count-past-end", raw([(b"only", 1, 0, 0)], count=2))
put("no-entries", raw([]))
