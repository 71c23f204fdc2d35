#!/usr/bin/python3
"""Writes the golden images of the drawing pixel tests (data/draw/*.ppm, 64x64,
top row first) and the texture they draw (data/draw/checker.png).

Each golden is computed here from the shape's geometry, not from the engine:
the scenes use world units equal to pixels, y up, pixel (i, j) from the
bottom left covering [i, i+1] x [j, j+1].

- Filled shapes light the pixels whose centre lies inside the exact shape
  (true circular corners, the band of points within half the stroke width
  of the rounded outline, the triangles of the fan).
- One-pixel lines light, per pixel centre along the line's major axis, the
  pixel that contains the line there (the rule of unsmoothed GL lines); a
  circle is its 64 chords between rim points from the angle pi.
- The texture covers its rectangle with the image's first row at v = 0 (the
  bottom edge, y up), each texel a block of whole pixels.

Run it with /usr/bin/python3 (numpy, Pillow); the test reads the .ppm files."""
import os

import numpy as np
from PIL import Image

SIZE = 64
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "draw")

# Scene parameters: kept in step with draw_pixels_test.cpp.
CIRCLE = (32.0, 30.0, 20.0)
FILL_RR = (8.0, 10.0, 56.0, 50.0, 10.0)
STROKE_RR = (10.0, 12.0, 54.0, 48.0, 8.0, 4.0)  # rect, radius, stroke width
RAY = (0.0, 20.0, 1.0, 0.5)
TEXTURE_RECT = (8.0, 16.0, 56.0, 48.0)
FAN = [(30.0, 30.0), (58.0, 28.0), (50.0, 52.0), (22.0, 56.0), (6.0, 34.0), (18.0, 8.0)]
CHECKER = [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)],
           [(0, 255, 255), (255, 0, 255), (255, 255, 255), (128, 0, 0)],
           [(0, 128, 0), (0, 0, 128), (128, 128, 0), (0, 128, 128)],
           [(128, 0, 128), (255, 128, 0), (0, 255, 128), (128, 255, 0)]]


def centres():
    c = np.arange(SIZE) + 0.5
    return np.meshgrid(c, c)  # x, y of each pixel centre; row index = j (from the bottom)


def rounded_box_distance(x, y, rect, r):
    x0, y0, x1, y1 = rect
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = np.abs(x - cx) - hx, np.abs(y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def line_pixels(mask, points):
    """Lights, for each segment, the pixel containing the segment at each
    pixel centre along its major axis."""
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        if abs(dx) >= abs(dy):
            lo, hi = sorted((ax, bx))
            for i in range(SIZE):
                x = i + 0.5
                if lo <= x < hi:
                    y = ay + (x - ax) * dy / dx
                    j = int(np.floor(y))
                    if 0 <= j < SIZE:
                        mask[j, i] = 1
        else:
            lo, hi = sorted((ay, by))
            for j in range(SIZE):
                y = j + 0.5
                if lo <= y < hi:
                    x = ax + (y - ay) * dx / dy
                    i = int(np.floor(x))
                    if 0 <= i < SIZE:
                        mask[j, i] = 1


def circle_outline():
    """The outline as drawn: 64 chords between rim points walked from the
    angle pi, each rasterised as a one-pixel line."""
    mask = np.zeros((SIZE, SIZE), np.uint8)
    cx, cy, r = CIRCLE
    t = np.pi + 2 * np.pi * np.arange(65) / 64
    line_pixels(mask, list(zip(cx + r * np.cos(t), cy + r * np.sin(t))))
    return mask


def filled_rounded_rect():
    x, y = centres()
    x0, y0, x1, y1, r = FILL_RR
    return (rounded_box_distance(x, y, (x0, y0, x1, y1), r) < 0).astype(np.uint8)


def stroked_rounded_rect():
    x, y = centres()
    x0, y0, x1, y1, r, w = STROKE_RR
    return (np.abs(rounded_box_distance(x, y, (x0, y0, x1, y1), r)) < w / 2).astype(np.uint8)


def ray():
    mask = np.zeros((SIZE, SIZE), np.uint8)
    px, py, dx, dy = RAY
    # The whole line across the view: from x = -1 to x = SIZE + 1.
    a = (-1.0, py + (-1.0 - px) * dy / dx)
    b = (SIZE + 1.0, py + (SIZE + 1.0 - px) * dy / dx)
    line_pixels(mask, [a, b])
    return mask


def fan():
    """The union of the fan's triangles (centre, p[i], p[i+1]): a fan does
    not close back to its first rim point."""
    x, y = centres()
    inside = np.zeros((SIZE, SIZE), bool)
    (cx, cy), rim = FAN[0], FAN[1:]
    for (ax, ay), (bx, by) in zip(rim, rim[1:]):
        tri = np.ones((SIZE, SIZE), bool)
        for (px, py), (qx, qy) in (((cx, cy), (ax, ay)), ((ax, ay), (bx, by)), ((bx, by), (cx, cy))):
            tri &= (qx - px) * (y - py) - (qy - py) * (x - px) > 0
        inside |= tri
    return inside.astype(np.uint8)


def texture():
    rgb = np.zeros((SIZE, SIZE, 3), np.uint8)
    x, y = centres()
    x0, y0, x1, y1 = TEXTURE_RECT
    u, v = (x - x0) / (x1 - x0), (y - y0) / (y1 - y0)
    inside = (u > 0) & (u < 1) & (v > 0) & (v < 1)
    colors = np.array(CHECKER, np.uint8)
    col = np.clip((u * 4).astype(int), 0, 3)
    row = np.clip((v * 4).astype(int), 0, 3)
    rgb[inside] = colors[row[inside], col[inside]]
    return rgb


def write_ppm(name, image):
    if image.ndim == 2:
        image = np.repeat(image[:, :, None] * 255, 3, axis=2)
    top_first = image[::-1]
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        f.write(np.ascontiguousarray(top_first, np.uint8).tobytes())


def main():
    os.makedirs(HERE, exist_ok=True)
    Image.fromarray(np.array(CHECKER, np.uint8), "RGB").save(os.path.join(HERE, "checker.png"))
    write_ppm("circle.ppm", circle_outline())
    write_ppm("fill_rounded_rect.ppm", filled_rounded_rect())
    write_ppm("stroke_rounded_rect.ppm", stroked_rounded_rect())
    write_ppm("ray.ppm", ray())
    write_ppm("fan.ppm", fan())
    write_ppm("texture.ppm", texture())


if __name__ == "__main__":
    main()
