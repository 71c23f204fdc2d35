#!/usr/bin/python3
"""The expected picture of a debug interface frame, rasterised with numpy
from the library's own draw lists (independent of the engine's renderer).

    ui_frame_oracle.py DUMP OUT.rgb

DUMP (little-endian): width, height, atlas width, atlas height (u32), the
atlas RGBA bytes, the list count (u32), then per list: vertex count, the
vertices (x, y, u, v as f32, colour as 4 bytes), index count, the u16
indices, command count, the commands (clip x1, y1, x2, y2 as f32, element
count as u32). OUT gets width*height RGB bytes, top row first, drawn over
black with source-alpha blending, each command clipped to its rectangle
and the atlas sampled bilinearly with wrapping, as the frame is drawn.
"""
import struct
import sys

import numpy as np


def main():
    data = open(sys.argv[1], 'rb').read()
    at = 0

    def take(fmt):
        nonlocal at
        vals = struct.unpack_from('<' + fmt, data, at)
        at += struct.calcsize('<' + fmt)
        return vals

    w, h, aw, ah = take('4I')
    atlas = np.frombuffer(data, np.uint8, aw * ah * 4, at).reshape(ah, aw, 4).astype(np.float64) / 255
    at += aw * ah * 4
    out = np.zeros((h, w, 3))
    (lists,) = take('I')
    ys, xs = np.mgrid[0:h, 0:w]
    px, py = xs + 0.5, ys + 0.5
    for _ in range(lists):
        (nv,) = take('I')
        verts = np.frombuffer(data, np.dtype([('p', '<f4', 2), ('uv', '<f4', 2), ('c', 'u1', 4)]), nv, at)
        at += nv * 20
        (ni,) = take('I')
        idx = np.frombuffer(data, '<u2', ni, at)
        at += ni * 2
        (nc,) = take('I')
        first = 0
        for _ in range(nc):
            x1, y1, x2, y2, count = take('4fI')
            cx1, cy1 = max(0, int(x1)), max(0, int(y1))
            cx2, cy2 = min(w, int(x2 + 0.5)), min(h, int(y2 + 0.5))
            for t in range(first, first + count, 3):
                a, b, c = (verts[int(i)] for i in idx[t:t + 3])
                pa, pb, pc = a['p'].astype(np.float64), b['p'].astype(np.float64), c['p'].astype(np.float64)
                bx1 = max(cx1, int(np.floor(min(pa[0], pb[0], pc[0]))))
                by1 = max(cy1, int(np.floor(min(pa[1], pb[1], pc[1]))))
                bx2 = min(cx2, int(np.ceil(max(pa[0], pb[0], pc[0]))) + 1)
                by2 = min(cy2, int(np.ceil(max(pa[1], pb[1], pc[1]))) + 1)
                if bx1 >= bx2 or by1 >= by2:
                    continue
                area = (pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0])
                if abs(area) < 1e-12:
                    continue
                X, Y = px[by1:by2, bx1:bx2], py[by1:by2, bx1:bx2]
                w0 = ((pb[0] - X) * (pc[1] - Y) - (pb[1] - Y) * (pc[0] - X)) / area
                w1 = ((pc[0] - X) * (pa[1] - Y) - (pc[1] - Y) * (pa[0] - X)) / area
                w2 = 1 - w0 - w1
                inside = (w0 >= -1e-7) & (w1 >= -1e-7) & (w2 >= -1e-7)
                if not inside.any():
                    continue
                u = w0 * a['uv'][0] + w1 * b['uv'][0] + w2 * c['uv'][0]
                v = w0 * a['uv'][1] + w1 * b['uv'][1] + w2 * c['uv'][1]
                col = (w0[..., None] * a['c'] + w1[..., None] * b['c'] + w2[..., None] * c['c']) / 255
                # bilinear, texel centres at half steps, wrapping
                fu, fv = u * aw - 0.5, v * ah - 0.5
                iu, iv = np.floor(fu).astype(int), np.floor(fv).astype(int)
                du, dv = (fu - iu)[..., None], (fv - iv)[..., None]
                t00 = atlas[iv % ah, iu % aw]
                t10 = atlas[iv % ah, (iu + 1) % aw]
                t01 = atlas[(iv + 1) % ah, iu % aw]
                t11 = atlas[(iv + 1) % ah, (iu + 1) % aw]
                tex = (t00 * (1 - du) + t10 * du) * (1 - dv) + (t01 * (1 - du) + t11 * du) * dv
                src = tex * col
                alpha = src[..., 3:4]
                region = out[by1:by2, bx1:bx2]
                blended = src[..., :3] * alpha + region * (1 - alpha)
                region[inside] = blended[inside]
            first += count
    with open(sys.argv[2], 'wb') as f:
        f.write(np.clip(np.round(out * 255), 0, 255).astype(np.uint8).tobytes())


if __name__ == '__main__':
    main()
