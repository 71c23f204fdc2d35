#!/usr/bin/python3
"""Packs rows of canonical RGBA pixels into the nine formats with numpy and
widens them back, independently of the C++ code, and compares the bytes.
Each table row: format, pixel count, source hex, packed hex, widened hex."""
import sys

import numpy as np

A_1, A_4, A_8, LA_8, RGB_888, RGB_565, RGBA_5551, RGBA_4444, RGBA_8888 = range(9)


def pack(fmt, px):
    r, g, b, a = (px[:, i].astype(np.uint32) for i in range(4))
    if fmt == A_1:
        return np.packbits((a >> 7).astype(np.uint8), bitorder="little").tobytes()
    if fmt == A_4:
        v = (a >> 4).astype(np.uint8)
        if len(v) % 2:
            v = np.append(v, np.uint8(0))
        return (v[0::2] | (v[1::2] << 4)).astype(np.uint8).tobytes()
    if fmt == A_8:
        return a.astype(np.uint8).tobytes()
    if fmt == LA_8:
        return (r | (a << 8)).astype("<u2").tobytes()
    if fmt == RGB_888:
        return px[:, 0:3].astype(np.uint8).tobytes()
    if fmt == RGB_565:
        return (((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)).astype("<u2").tobytes()
    if fmt == RGBA_5551:
        v = (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10) | (np.where(a >= 16, 1, 0).astype(np.uint32) << 15)
        return v.astype("<u2").tobytes()
    if fmt == RGBA_4444:
        return (((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4)).astype("<u2").tobytes()
    return px.astype(np.uint8).tobytes()


def widen(bits, v):
    v = v.astype(np.uint32)
    if bits == 1:
        return v * 255
    if bits == 4:
        return (v << 4) | v
    if bits == 5:
        return (v << 3) | (v >> 2)
    if bits == 6:
        return (v << 2) | (v >> 4)
    return v


def unpack(fmt, data, n):
    raw = np.frombuffer(data, dtype=np.uint8)
    zero = np.zeros(n, np.uint32)
    full = np.full(n, 255, np.uint32)
    if fmt == A_1:
        a = widen(1, np.unpackbits(raw, bitorder="little")[:n])
        r = g = b = zero
    elif fmt == A_4:
        nib = np.stack([raw & 15, raw >> 4], axis=1).reshape(-1)[:n]
        a = widen(4, nib)
        r = g = b = zero
    elif fmt == A_8:
        a, r, g, b = raw.astype(np.uint32), zero, zero, zero
    elif fmt == LA_8:
        w = np.frombuffer(data, dtype="<u2").astype(np.uint32)
        r = g = b = w & 255
        a = w >> 8
    elif fmt == RGB_888:
        t = raw.reshape(n, 3).astype(np.uint32)
        r, g, b, a = t[:, 0], t[:, 1], t[:, 2], full
    elif fmt == RGB_565:
        w = np.frombuffer(data, dtype="<u2").astype(np.uint32)
        r, g, b, a = widen(5, w >> 11), widen(6, (w >> 5) & 63), widen(5, w & 31), full
    elif fmt == RGBA_5551:
        w = np.frombuffer(data, dtype="<u2").astype(np.uint32)
        r, g, b, a = widen(5, w & 31), widen(5, (w >> 5) & 31), widen(5, (w >> 10) & 31), widen(1, w >> 15)
    elif fmt == RGBA_4444:
        w = np.frombuffer(data, dtype="<u2").astype(np.uint32)
        r, g, b, a = widen(4, w >> 12), widen(4, (w >> 8) & 15), widen(4, (w >> 4) & 15), widen(4, w & 15)
    else:
        return bytes(data)
    return np.stack([r, g, b, a], axis=1).astype(np.uint8).tobytes()


def main():
    count = fails = 0
    for line in open(sys.argv[1]):
        p = line.split()
        if not p:
            continue
        fmt, n = int(p[0]), int(p[1])
        src, packed, back = (bytes.fromhex(x) for x in p[2:5])
        px = np.frombuffer(src, dtype=np.uint8).reshape(n, 4)
        want_packed = pack(fmt, px)
        want_back = unpack(fmt, want_packed, n)
        count += 1
        if packed != want_packed or back != want_back:
            fails += 1
            print("FAIL format", fmt, "n", n, "packed ok" if packed == want_packed else "packed differs",
                  "back ok" if back == want_back else "back differs")
    print("checked", count)
    sys.exit(1 if fails else 0)


main()
