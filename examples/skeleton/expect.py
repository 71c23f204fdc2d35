"""What examples/skeleton shows, worked out from arm.json with the bone
maths: a bone's world transform is its parent's times its own (translate
by x, y, then turn by its rotation, degrees anticlockwise); a region
attachment is a width x height rectangle centred at its x, y in its bone's
frame, tinted by the slot colour; slots draw in order. The pose turns the
upper bone by 90 degrees and the lower by -90. A pixel is lit when its
centre lies inside a rectangle; world (0, 0) is the window's centre, y up."""
import json
import math
import os

import numpy as np

W, H = 320, 240
POSE = {"upper": 90.0, "lower": -90.0}


def frame_of(x, y, degrees):
    a = math.radians(degrees)
    return np.array([[math.cos(a), -math.sin(a), x], [math.sin(a), math.cos(a), y], [0, 0, 1]])


def expect():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "arm.json")) as f:
        data = json.load(f)
    world = {}
    for bone in data["bones"]:
        local = frame_of(bone.get("x", 0), bone.get("y", 0), POSE.get(bone["name"], bone.get("rotation", 0)))
        world[bone["name"]] = world[bone["parent"]] @ local if "parent" in bone else local
    frame = np.zeros((H, W, 3))
    frame[:] = (0.05, 0.05, 0.1)
    cols, rows = np.meshgrid(np.arange(W) + 0.5 - W / 2, H / 2 - (np.arange(H) + 0.5))
    points = np.stack([cols.ravel(), rows.ravel(), np.ones(W * H)])
    for slot in data["slots"]:
        a = data["skins"]["default"][slot["name"]][slot["attachment"]]
        # the pixel centres in the attachment's frame
        inside = np.linalg.inv(world[slot["bone"]] @ frame_of(a.get("x", 0), a.get("y", 0), a.get("rotation", 0))) @ points
        hit = (np.abs(inside[0]) < a["width"] / 2) & (np.abs(inside[1]) < a["height"] / 2)
        colour = [int(slot["color"][i:i + 2], 16) / 255 for i in (0, 2, 4)]
        frame.reshape(-1, 3)[hit] = colour
    return frame
