#!/usr/bin/python3
"""Independent writer and decoder for packed asset archives, used as the
oracle of the reader's tests.

  kov_oracle.py pack OUT MANIFEST.json
  kov_oracle.py decode KIND SIZE IN OUT     (decode one stored block)
  kov_oracle.py encode KIND IN OUT          (compress one block)
  kov_oracle.py list ARCHIVE                (read a whole archive back)

"list" prints one line per row, in table order, tab-separated: path, data
offset, kind, size, stored size, the decoded content as hex; then a last
line "end TABLE_END FILE_SIZE". Stored bytes of kind 1 are decoded as one
raw LZ4 block, of kinds 2 and 3 as one zstd frame.

The manifest is a JSON object:
  version, reserved   header bytes (default 0)
  count               entry count written (default: the number of rows)
  truncate            cut the finished file to this many bytes
  entries             rows in the order written, each with
      path            entry path (text)
      kind            compression kind written in the row
      src             file holding the content (or "hex": content as hex)
      codec           how to encode: "stored", "lz4", "zstd" (default from kind), or
                      "lz4_fast" (LZ4's quick mode, for large contents whose
                      encoding the test does not look at)
      zstd_content_size  false: leave the frame's content size out
      zstd_flush_every   end a zstd block after every so many bytes
      size, offset, stored   override the row's fields (hostile rows)
"""
import json
import struct
import sys

import lz4.block
import zstandard


def encode(codec, data, content_size=True, flush_every=0):
    if codec == "stored":
        return data
    if codec == "lz4":
        return lz4.block.compress(data, mode="high_compression", compression=9, store_size=False)
    if codec == "lz4_fast":
        return lz4.block.compress(data, mode="fast", store_size=False)
    if codec == "zstd":
        cctx = zstandard.ZstdCompressor(level=1, write_content_size=content_size)
        if flush_every:
            # Blocks ending every flush_every bytes, off the reader's chunks.
            obj = cctx.compressobj(size=len(data) if content_size else -1)
            out = b""
            for i in range(0, len(data), flush_every):
                out += obj.compress(data[i:i + flush_every])
                if i + flush_every < len(data):   # the last piece ends the frame
                    out += obj.flush(zstandard.COMPRESSOBJ_FLUSH_BLOCK)
            return out + obj.flush()
        if content_size:
            return cctx.compress(data)
        obj = cctx.compressobj()   # streamed: the frame declares no size
        return obj.compress(data) + obj.flush()
    raise ValueError(codec)


def default_codec(kind):
    return {0: "stored", 1: "lz4", 2: "zstd", 3: "zstd"}.get(kind, "stored")


def pack(out_path, manifest_path):
    with open(manifest_path) as f:
        m = json.load(f)
    rows = m["entries"]
    blobs = []
    for r in rows:
        if "hex" in r:
            data = bytes.fromhex(r["hex"])
        elif "src" in r:
            with open(r["src"], "rb") as f:
                data = f.read()
        else:
            data = b""
        codec = r.get("codec", default_codec(r["kind"]))
        blobs.append((data, encode(codec, data, r.get("zstd_content_size", True),
                                  r.get("zstd_flush_every", 0))))

    table_size = sum(len(r["path"].encode()) + 1 + 16 for r in rows)
    offset = 8 + table_size
    table = b""
    area = b""
    for r, (data, stored) in zip(rows, blobs):
        table += r["path"].encode() + b"\0"
        table += struct.pack("<IIII",
                             r.get("offset", offset),
                             r["kind"],
                             r.get("size", len(data)),
                             r.get("stored", len(stored)))
        area += stored
        offset += len(stored)
    head = b"7j" + struct.pack("<BBI", m.get("version", 0), m.get("reserved", 0),
                               m.get("count", len(rows)))
    whole = head + table + area
    if "truncate" in m:
        whole = whole[: m["truncate"]]
    with open(out_path, "wb") as f:
        f.write(whole)


def decode(kind, size, in_path, out_path):
    with open(in_path, "rb") as f:
        data = f.read()
    if kind == 0:
        out = data
    elif kind == 1:
        out = lz4.block.decompress(data, uncompressed_size=size)
    else:
        out = zstandard.ZstdDecompressor().decompress(data, max_output_size=max(size, 1))
    if len(out) != size:
        sys.exit("decoded %d bytes, expected %d" % (len(out), size))
    with open(out_path, "wb") as f:
        f.write(out)


def encode_cmd(kind, in_path, out_path):
    with open(in_path, "rb") as f:
        data = f.read()
    with open(out_path, "wb") as f:
        f.write(encode(default_codec(kind), data))


def list_archive(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"7j" or data[2] != 0:
        sys.exit("not a packed archive")
    (count,) = struct.unpack_from("<I", data, 4)
    pos = 8
    for _ in range(count):
        end = data.index(b"\0", pos)
        name = data[pos:end].decode("utf-8", "surrogateescape")
        offset, kind, size, stored = struct.unpack_from("<IIII", data, end + 1)
        pos = end + 17
        raw = data[offset:offset + stored]
        if len(raw) != stored:
            sys.exit("stored bytes of %s past the end" % name)
        if kind == 0 or stored == 0:
            content = raw
        elif kind == 1:
            content = lz4.block.decompress(raw, uncompressed_size=size) if size else b""
        elif kind in (2, 3):
            content = zstandard.ZstdDecompressor().decompress(raw, max_output_size=max(size, 1))
        else:
            content = b""
        print("%s\t%d\t%d\t%d\t%d\t%s" % (name, offset, kind, size, stored, content.hex()))
    print("end %d %d" % (pos, len(data)))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "pack":
        pack(sys.argv[2], sys.argv[3])
    elif cmd == "decode":
        decode(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5])
    elif cmd == "encode":
        encode_cmd(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif cmd == "list":
        list_archive(sys.argv[2])
    else:
        sys.exit("unknown command " + cmd)
