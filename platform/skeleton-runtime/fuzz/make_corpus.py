#!/usr/bin/python3
"""Writes the seed corpora of the skeleton runtime's fuzz targets beside
this script:

corpus/skeleton_json/  skeleton files written by Python's json module: one
                       with every kind of bone, constraint, slot, attachment
                       and timeline the reader takes, and small ones; their
                       regions are those of the target's built-in atlas
corpus/atlas/          atlas texts: pages with every page key, regions with
                       every region key, and a page whose image the target's
                       hook refuses

Regression inputs (crash-*, timeout-*) are kept in the same folders; the
skeleton tests read the same files (src/rudo-skeleton/tests/data/hostile)."""
import json
import os

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, text):
    d = os.path.join(here, "corpus", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "w") as f:
        f.write(text)


full = {
    "skeleton": {"hash": "seed", "spine": "2.1.27", "width": 64, "height": 64},
    "bones": [
        {"name": "root"},
        {"name": "hip", "parent": "root", "x": 10, "y": 20, "rotation": 30, "scaleX": 1.5, "scaleY": 0.8,
         "length": 20},
        {"name": "upper", "parent": "hip", "x": 20, "rotation": 45, "length": 30, "inheritRotation": False},
        {"name": "lower", "parent": "upper", "x": 30, "rotation": -20, "length": 25, "scaleX": 1.2,
         "inheritScale": False},
        {"name": "target", "parent": "root", "x": 40, "y": 50},
        {"name": "aim", "parent": "hip", "x": 2, "y": 8, "length": 10},
    ],
    "ik": [
        {"name": "reach", "bones": ["upper", "lower"], "target": "target", "bendPositive": False, "mix": 1},
        {"name": "look", "bones": ["aim"], "target": "target", "mix": 0.5},
    ],
    "transform": [{"name": "follow", "bone": "aim", "target": "target", "translateMix": 0.5, "x": 4, "y": -2}],
    "slots": [
        {"name": "body", "bone": "hip", "attachment": "body"},
        {"name": "arm", "bone": "lower", "attachment": "armmesh", "blend": "additive"},
        {"name": "skin", "bone": "root", "color": "ff8080c0", "attachment": "skinmesh", "blend": "multiply"},
        {"name": "hitbox", "bone": "root", "attachment": "box", "blend": "screen"},
    ],
    "skins": {
        "default": {
            "body": {"body": {"x": 3, "y": -2, "rotation": 20, "scaleX": 1.1, "scaleY": 0.9, "width": 20,
                              "height": 36}},
            "arm": {
                "armmesh": {"type": "mesh", "path": "arm", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                            "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, -4, 24, -4, 24, 4, 0, 4], "hull": 4},
                "armlink": {"type": "linkedmesh", "path": "arm2", "parent": "armmesh"},
            },
            "skin": {
                "skinmesh": {"type": "weightedmesh", "path": "skin", "uvs": [0, 0, 1, 0, 0.5, 1],
                             "triangles": [0, 1, 2],
                             "vertices": [1, 1, 2, 3, 1, 2, 1, 5, -1, 0.25, 2, 4, 0, 0.75, 2, 2, 10, 1, 0.5, 3, 0,
                                          2, 0.5]},
                "skinlink": {"type": "weightedlinkedmesh", "path": "arm2", "parent": "skinmesh", "ffd": False},
            },
            "hitbox": {"box": {"type": "boundingbox", "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}},
        },
        "alt": {"body": {"body": {"path": "arm2", "width": 8, "height": 8}}},
    },
    "events": {"step": {}, "hit": {"int": 3, "float": 1.5, "string": "ouch"}},
    "animations": {
        "swing": {
            "bones": {
                "hip": {
                    "rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 0.5, "angle": 90},
                               {"time": 1, "angle": -30}],
                    "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": -5}],
                    "scale": [{"time": 0.2, "x": 1, "y": 1, "curve": "stepped"}, {"time": 0.8, "x": 2, "y": 0.5}],
                },
            },
            "slots": {
                "body": {
                    "color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00ff0080"}],
                    "attachment": [{"time": 0.5, "name": None}, {"time": 0.9, "name": "body"}],
                },
            },
            "ik": {"reach": [{"time": 0, "mix": 1, "bendPositive": True}, {"time": 1, "mix": 0}]},
            "transform": {"follow": [{"time": 0, "translateMix": 0}, {"time": 1, "translateMix": 1}]},
            "ffd": {"default": {
                "arm": {"armmesh": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [1, 2, 3, 4]}]},
                "skin": {"skinmesh": [{"time": 0.5, "vertices": [1, 1, 2, 2, 3, 3]}]},
            }},
            "drawOrder": [{"time": 0.3, "offsets": [{"slot": "hitbox", "offset": -2}]}, {"time": 0.7}],
            "events": [{"time": 0.1, "name": "step"}, {"time": 0.6, "name": "hit", "int": 7, "string": "x"}],
        },
        "still": {},
    },
}
write("skeleton_json", "full.json", json.dumps(full))
# An FFD key whose offset and values run past the mesh's vertices: refused.
past = json.loads(json.dumps(full))
past["animations"]["swing"]["ffd"]["default"]["arm"]["armmesh"][1]["offset"] = 5
write("skeleton_json", "ffd_past_mesh.json", json.dumps(past))
write("skeleton_json", "bones.json", json.dumps({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}]}))
write("skeleton_json", "one_region.json", json.dumps({
    "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "body"}],
    "skins": {"default": {"s": {"body": {}}}},
    "animations": {"turn": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": 720}]}}}}}))

page_keys = "size: 64, 64\nformat: RGBA8888\nfilter: MipMapLinearNearest, Nearest\nrepeat: xy\n"
write("atlas", "rig.atlas", "\npage.png\n" + page_keys +
      "body\n  rotate: false\n  xy: 0, 0\n  size: 16, 32\n  orig: 20, 36\n  offset: 2, 2\n  index: -1\n"
      "arm\n  rotate: true\n  xy: 16, 0\n  size: 8, 24\n  split: 1, 1, 1, 1\n  pad: 0, 0, 0, 0\n")
write("atlas", "two_pages.atlas", "\na.png\nsize: 32, 16\nfilter: Linear, Linear\nrepeat: none\nr1\n  xy: 1, 2\n"
      "  size: 3, 4\n\nb.png\nsize: 8, 8\nr2\n  xy: 0, 0\n  size: 8, 8\n  index: 2\n")
write("atlas", "missing_page.atlas", "\nmissing.png\nsize: 8, 8\nr\n  xy: 0, 0\n  size: 8, 8\n")
