#!/usr/bin/python3
"""The fixture page image and the golden frames of the skeleton pixel test.

    make_skeleton_goldens.py [--page]   # rewrites tests/data/rig.png, and the goldens

rig.png is the atlas page of tests/data/rig.atlas: four flat-coloured
regions. The goldens are the frames skeleton_pixels_test.cpp draws: the
fixture "pose.json" (two region attachments on a two-bone arm, one flat
white region each, tinted by the slot colour) at two poses, computed here
from the bone maths of
platform/skeleton-runtime/README.md with numpy, and filled by a
test of each pixel centre against the quads, on the test's 64 x 48 frame
with the origin at the centre and y up. Pixels too near an edge to call
are magenta: the test skips them.
"""
import json
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 64, 48
# The poses drawn: local rotations of bones "upper" and "lower".
POSES = {"pose_a": (0.0, 0.0), "pose_b": (60.0, -90.0)}
DONT_CARE = (255, 0, 255)


def make_page():
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 15, 31], fill=(255, 0, 0, 255))
    d.rectangle([16, 0, 23, 23], fill=(0, 255, 0, 255))
    d.rectangle([32, 0, 63, 31], fill=(0, 0, 255, 255))
    d.rectangle([0, 32, 7, 39], fill=(255, 255, 255, 255))
    img.save(os.path.join(HERE, "data", "rig.png"))


def rot(deg):
    a = math.radians(deg)
    return np.array([[math.cos(a), -math.sin(a)], [math.sin(a), math.cos(a)]])


def world_bones(data, rotations):
    out = {}
    for b in data["bones"]:
        r = rotations.get(b["name"], b.get("rotation", 0.0))
        local = np.array([b.get("x", 0.0), b.get("y", 0.0)])
        if "parent" in b:
            p = out[b["parent"]]
            pos = p["m"] @ local + p["pos"]
            wr = p["rot"] + r
        else:
            pos, wr = local, r
        out[b["name"]] = {"pos": pos, "rot": wr, "m": rot(wr)}
    return out


def inside_and_margin(pts, x, y):
    """Whether (x, y) is inside the convex quad, and its distance to the nearest edge."""
    signs, margin = [], float("inf")
    for i in range(4):
        a, b = pts[i], pts[(i + 1) % 4]
        e = b - a
        cross = e[0] * (y - a[1]) - e[1] * (x - a[0])
        signs.append(cross)
        t = min(1.0, max(0.0, float(np.dot(np.array([x, y]) - a, e) / np.dot(e, e))))
        margin = min(margin, float(np.hypot(*(a + t * e - np.array([x, y])))))
    inside = all(c > 0 for c in signs) or all(c < 0 for c in signs)
    return inside, margin


def frame(data, rotations):
    """The frame, with pixels whose centre lies within 0.6 of an edge that
    could change them marked DONT_CARE (the rasteriser's tie rules decide
    those)."""
    bones = world_bones(data, rotations)
    quads = []
    for slot in data["slots"]:
        att = data["skins"]["default"][slot["name"]][slot["attachment"]]
        b = bones[slot["bone"]]
        w, h = att["width"], att["height"]
        corners = np.array([[-w / 2, -h / 2], [-w / 2, h / 2], [w / 2, h / 2], [w / 2, -h / 2]])
        corners = corners + np.array([att.get("x", 0.0), att.get("y", 0.0)])
        c = slot["color"]
        quads.append((corners @ b["m"].T + b["pos"], tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))))
    img = Image.new("RGB", (W, H), (0, 0, 0))
    for py in range(H):
        for px in range(W):
            x, y = px + 0.5 - W / 2, H / 2 - (py + 0.5)
            color, unsure = (0, 0, 0), False
            for pts, c in quads:  # later slots over earlier ones
                inside, margin = inside_and_margin(pts, x, y)
                if margin < 0.6:
                    unsure = True
                elif inside:
                    color, unsure = c, False
            img.putpixel((px, py), DONT_CARE if unsure else color)
    return img


def main():
    if "--page" in sys.argv or not os.path.exists(os.path.join(HERE, "data", "rig.png")):
        make_page()
    data = json.load(open(os.path.join(HERE, "data", "pose.json")))
    for name, (upper, lower) in POSES.items():
        frame(data, {"upper": upper, "lower": lower}).save(os.path.join(HERE, "data", name + ".png"))


if __name__ == "__main__":
    main()
