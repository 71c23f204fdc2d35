#!/usr/bin/python3
"""Writes the seed corpora of the script extension modules' fuzz targets
beside this script, from values encoded by outside encoders or by the
formats' published layouts:

corpus/json/       JSON texts written by Python's json module
corpus/msgpack/    MessagePack written by python3-msgpack (maps, arrays,
                   strings, binary, extension types, floats, several values)
corpus/luabins/    compact values in the luabins layout (count byte, then
                   tagged values: '-' nil, '0'/'1' booleans, 'N' double,
                   'S' u32 length and bytes, 'T' array and hash sizes and
                   pairs), written here
corpus/immutable/  the same layout, tables with string keys

Regression inputs found by fuzzing (crash-*) are kept in the same folders."""
import json
import os
import struct

import msgpack

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


values = {
    "object": {"a": 1, "b": [1, 2.5, -3e300, None, True, False], "c": {"d": "text\u00e9\n"}},
    "array": [[], {}, [[[1]]], "x" * 40, 1 << 53, -0.0],
    "string": "esc \" \\ \u0001 \U0001f600",
    "number": 12345.678e-5,
}
for name, v in values.items():
    write("json", name + ".json", json.dumps(v).encode())
write("json", "spaces.json", b' \n\t{ "k" : [ 1 , 2 ] , "e": "\\u00e9\\/" } ')

for name, v in values.items():
    write("msgpack", name + ".mp", msgpack.packb(v))
write("msgpack", "binary-ext.mp", msgpack.packb([b"\x00\xff" * 10, msgpack.ExtType(5, b"abc"), 1.5]))
write("msgpack", "several.mp", msgpack.packb(1) + msgpack.packb("two") + msgpack.packb({"three": [3]}))
write("msgpack", "float32.mp", b"\xca" + struct.pack(">f", 0.25) + b"\xcb" + struct.pack(">d", -1e-300))


def lb(v):
    if v is None:
        return b"-"
    if v is True:
        return b"1"
    if v is False:
        return b"0"
    if isinstance(v, (int, float)):
        return b"N" + struct.pack("<d", float(v))
    if isinstance(v, str):
        v = v.encode()
    if isinstance(v, bytes):
        return b"S" + struct.pack("<I", len(v)) + v
    if isinstance(v, list):
        return b"T" + struct.pack("<II", len(v), 0) + b"".join(lb(i + 1) + lb(x) for i, x in enumerate(v))
    if isinstance(v, dict):
        return b"T" + struct.pack("<II", 0, len(v)) + b"".join(lb(k) + lb(x) for k, x in v.items())
    raise TypeError(v)


def tuple_(*vs):
    return bytes([len(vs)]) + b"".join(lb(v) for v in vs)


write("luabins", "scalars", tuple_(None, True, False, 1.5, "text"))
write("luabins", "tables", tuple_([1, 2, [3, "x"]], {"k": {"n": 1}}))
write("luabins", "empty", tuple_())
write("immutable", "record", tuple_({"x": 1, "y": 2}))
write("immutable", "nested", tuple_({"pos": {"x": 1, "y": 2}, "name": "p", "tags": ["a", "b"]}, [1, 2, 3]))
