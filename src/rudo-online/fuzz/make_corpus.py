#!/usr/bin/python3
"""Writes the seed corpus of the cloud-save pack's fuzz target into
corpus/save_pack/ beside this script: packs in the layout RUDOSteamworks
documents (magic, entry count, 144-byte entries of path, kind, size, mode
and data offset, then the file contents), written here with struct: the
folder alone, files at the top, nested folders, an empty file.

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


def put(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


put("empty", pack([], []))
put("files", pack([], [("slot1.sav", b"save data " * 5), ("settings.txt", b"volume=3\n")]))
put("nested", pack(["profiles", "profiles/a"], [("profiles/a/progress.bin", bytes(range(64))), ("empty.txt", b"")]))
