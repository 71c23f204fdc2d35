#!/usr/bin/python3
# An independent reader and writer of the cloud-save pack, written from its
# table with Python's struct module (nothing of the engine's code):
#
#   read PACK FOLDER   checks the pack against the folder it was made from and
#                      prints one line per entry: kind size offset mode path
#   write OUT LAYOUT     writes a pack from a JSON list of entries
#                      [{"path": str or hex via "raw", "kind": k, "size": s,
#                        "mode": m, "offset": o or null, "data": hex}], the
#                      data appended in order; "count" overrides N; "magic" too.
import json
import os
import struct
import sys

MAGIC = 0x2A42A42A
ENTRY = 144


def read(pack_path, folder):
    data = open(pack_path, "rb").read()
    magic, n = struct.unpack_from("<II", data, 0)
    assert magic == MAGIC, "magic %x" % magic
    entries = []
    for i in range(n):
        raw, kind, size, mode, offset = struct.unpack_from("<128sIIII", data, 8 + ENTRY * i)
        assert b"\0" in raw, "unterminated path"
        path = raw.split(b"\0", 1)[0].decode()
        assert raw[len(path):] == b"\0" * (128 - len(path)), "path field not zero-filled"
        entries.append((kind, size, mode, offset, path))
    kinds = [e[0] for e in entries]
    assert kinds == sorted(kinds), "folders first, then files"
    assert entries and entries[0][4] == "./" and entries[0][0] == 1, "the save folder comes first"
    seen_folders = set()
    expected_offset = 8 + ENTRY * n
    files_on_disk = set()
    folders_on_disk = set()
    for root, dirs, files in os.walk(folder):
        rel = os.path.relpath(root, folder)
        folders_on_disk.add("./" if rel == "." else rel)
        for f in files:
            p = os.path.join(root, f)
            if not os.path.islink(p):
                files_on_disk.add(os.path.relpath(p, folder))
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(root, d))]
    for kind, size, mode, offset, path in entries:
        full = folder if path == "./" else os.path.join(folder, path)
        parent = os.path.dirname(path) or "./"
        st = os.lstat(full)
        assert mode == st.st_mode, "mode of %s" % path
        if kind == 1:
            assert size == 0 and offset == 0, "folder %s" % path
            assert path == "./" or parent in seen_folders, "%s before its folder" % path
            seen_folders.add(path)
        else:
            assert kind == 2
            assert parent in seen_folders, "%s before its folder" % path
            assert offset == expected_offset, "offset of %s: %d, not %d" % (path, offset, expected_offset)
            assert data[offset:offset + size] == open(full, "rb").read(), "contents of %s" % path
            expected_offset += size
    assert expected_offset == len(data), "pack length %d, entries end at %d" % (len(data), expected_offset)
    assert {e[4] for e in entries if e[0] == 1} == folders_on_disk, "folders"
    assert {e[4] for e in entries if e[0] == 2} == files_on_disk, "files"
    for kind, size, mode, offset, path in entries:
        print(kind, size, offset, path)


def write(out_path, layout_text):
    layout = json.loads(layout_text)
    entries = layout["entries"]
    n = layout.get("count", len(entries))
    table = b""
    blob = b""
    base = 8 + ENTRY * len(entries)
    for e in entries:
        raw = bytes.fromhex(e["raw"]) if "raw" in e else e["path"].encode()
        field = raw[:128].ljust(128, b"\0")
        data = bytes.fromhex(e.get("data", ""))
        offset = e["offset"] if e.get("offset") is not None else (base + len(blob) if e["kind"] == 2 else 0)
        size = e.get("size", len(data))
        table += field + struct.pack("<IIII", e["kind"], size, e.get("mode", 0o100644), offset)
        blob += data
    out = struct.pack("<II", layout.get("magic", MAGIC), n) + table + blob
    open(out_path, "wb").write(out)


if sys.argv[1] == "read":
    read(sys.argv[2], sys.argv[3])
else:
    write(sys.argv[2], sys.argv[3])
