# The picture of a scene of 2.5D props, computed with numpy from the scene
# description the test writes, and compared with the frame it read back.
#
# Scene lines (one prop each, drawn without overlaps on black):
#     rt     r g b  hw hh  lx ly lz lrz  x y z  step sync floor
#     canvas r g b  hw hh  x y z  step
# hw, hh: half the sprite's width and height. The window is W x H pixels, one
# world unit per pixel, the world origin at its centre, y up; a pixel is lit
# when its centre lies inside the prop's quad as the 2.5D mapping places it.
# Usage: props_pixels_oracle.py SCENE FRAME W H (FRAME: raw RGBA, top row first)
import math
import sys

import numpy as np


def rz(deg):
    a = math.radians(deg)
    return np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1.0]])


def rx(rad):
    c, s = math.cos(rad), math.sin(rad)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def half_up(v, step):
    return math.floor(v * step + 0.5) / step


def down(v, step):
    return math.floor(v * step) / step


def placement(words):
    """The quad's 3x3 axes and its screen position."""
    kind = words[0]
    if kind == "rt":
        lx, ly, lz, lrz, x, y, z, step, sync, floor = words[6:16]
        axes = rz(lrz) if sync else np.eye(3)
        if floor:
            axes = rx(-math.pi / 4) @ np.diag([1.0, 1.414, 1.0]) @ axes
        pos = (half_up(lx + x, step), half_up(ly + lz + y, step))
    else:
        x, y, z, step = words[6:10]
        axes = np.eye(3)
        pos = (down(x, step), down(y + z, step))
    return axes, pos


def expected(scene, w, h):
    img = np.zeros((h, w, 3), dtype=np.uint8)
    cols, rows = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
    wx, wy = cols - w / 2.0, h / 2.0 - rows
    for line in scene:
        words = [line[0]] + [float(v) for v in line[1:]]
        r, g, b, hw, hh = words[1:6]
        axes, (px, py) = placement(words)
        corners = [axes @ np.array([sx * hw, sy * hh, 0.0]) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
        pts = [(c[0] + px, c[1] + py) for c in corners]
        # Inside a convex quad: on the same side of all four edges (signed
        # distances, the quad's corners in either turning order).
        sides = []
        for i in range(4):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 4]
            sides.append(((bx - ax) * (wy - ay) - (by - ay) * (wx - ax)) / math.hypot(bx - ax, by - ay))
        sides = np.array(sides)
        if np.sum(sides[:, 0, 0] < 0) > 2:
            sides = -sides
        inside = np.all(sides > 0, axis=0)
        # A pixel centre on an edge would leave the answer to the
        # rasteriser's tie rule: the scene must have none.
        near = np.all(sides > -1e-3, axis=0) & ~np.all(sides > 1e-3, axis=0)
        if near.any():
            raise SystemExit("ambiguous scene: a pixel centre lies on an edge of %s" % " ".join(line))
        img[inside] = (int(r * 255), int(g * 255), int(b * 255))
    return img


def main():
    scene_path, frame_path, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    with open(scene_path) as f:
        scene = [line.split() for line in f if line.strip()]
    frame = np.fromfile(frame_path, dtype=np.uint8).reshape(h, w, 4)[:, :, :3]
    want = expected(scene, w, h)
    lit = int(np.count_nonzero(want.any(axis=2)))
    bad = np.argwhere(np.any(frame != want, axis=2))
    print("%d pixels lit, %d differ" % (lit, len(bad)))
    for row, col in bad[:20]:
        print("  (%d, %d): frame %s, expected %s" % (col, row, frame[row, col].tolist(), want[row, col].tolist()))
    return 1 if len(bad) or lit == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
