#!/usr/bin/python3
"""Independent computation of skeleton poses for the runtime's tests.

Reads a JSON skeleton and an atlas (the formats in
platform/skeleton-runtime/README.md) and writes, as JSON on standard output,
the results of fixed scenarios that skeleton_runtime_test.cpp runs through
the runtime: world transforms (with the IK and transform constraints),
attachment world vertices, animations sampled at chosen times, mixing and
the events fired between two times.

The maths is written from the README's rules with numpy matrices, in double
precision, not from the runtime's code.

    skeleton_oracle.py rig.json rig.atlas > expected.json
"""
import json
import math
import sys

import numpy as np

BEZIER_SEGMENTS = 10


def read_atlas(path):
    regions, page, region, in_header = {}, None, None, False
    for raw in open(path).read().split("\n"):
        line = raw.strip()
        if not line:
            page, region, in_header = None, None, False
            continue
        if ":" not in line:
            if page is None:
                page = {"w": 0, "h": 0}
                in_header = True
            else:
                in_header = False
                region = {"name": line, "page": page, "rotate": False, "x": 0, "y": 0, "w": 0, "h": 0,
                          "ow": 0, "oh": 0, "ox": 0, "oy": 0}
                regions[line] = region
            continue
        key, value = [s.strip() for s in line.split(":", 1)]
        vals = [v.strip() for v in value.split(",")]
        if in_header:
            if key == "size":
                page["w"], page["h"] = int(vals[0]), int(vals[1])
            continue
        if key == "rotate":
            region["rotate"] = vals[0] == "true"
        elif key == "xy":
            region["x"], region["y"] = int(vals[0]), int(vals[1])
        elif key == "size":
            region["w"], region["h"] = int(vals[0]), int(vals[1])
        elif key == "orig":
            region["ow"], region["oh"] = int(vals[0]), int(vals[1])
        elif key == "offset":
            region["ox"], region["oy"] = int(vals[0]), int(vals[1])
    for r in regions.values():
        pw, ph = r["page"]["w"], r["page"]["h"]
        w, h = (r["h"], r["w"]) if r["rotate"] else (r["w"], r["h"])
        r["u"], r["v"] = r["x"] / pw, r["y"] / ph
        r["u2"], r["v2"] = (r["x"] + w) / pw, (r["y"] + h) / ph
    return regions


def rot(deg):
    a = math.radians(deg)
    return np.array([[math.cos(a), -math.sin(a)], [math.sin(a), math.cos(a)]])


class Bone:
    def __init__(self, d, parent):
        self.d, self.parent = d, parent
        self.name = d["name"]
        self.setup()

    def setup(self):
        d = self.d
        self.x, self.y = d.get("x", 0.0), d.get("y", 0.0)
        self.rotation = d.get("rotation", 0.0)
        self.sx, self.sy = d.get("scaleX", 1.0), d.get("scaleY", 1.0)
        self.applied = self.rotation

    def world(self):
        p = self.parent
        inh_rot = self.d.get("inheritRotation", True)
        inh_scl = self.d.get("inheritScale", True)
        if p is None:
            self.pos = np.array([self.x, self.y])
            self.wsx, self.wsy, self.wrot = self.sx, self.sy, self.applied
        else:
            self.pos = p.m @ np.array([self.x, self.y]) + p.pos
            self.wsx = p.wsx * self.sx if inh_scl else self.sx
            self.wsy = p.wsy * self.sy if inh_scl else self.sy
            self.wrot = p.wrot + self.applied if inh_rot else self.applied
        self.m = rot(self.wrot) @ np.diag([self.wsx, self.wsy])

    def parent_rot(self):
        return self.parent.wrot if self.parent is not None and self.d.get("inheritRotation", True) else 0.0

    def descends(self, other):
        p = self.parent
        while p is not None:
            if p is other:
                return True
            p = p.parent
        return False


class Skeleton:
    def __init__(self, data, regions):
        self.data, self.regions = data, regions
        self.bones, by = [], {}
        for d in data["bones"]:
            b = Bone(d, by.get(d.get("parent")))
            self.bones.append(b)
            by[b.name] = b
        self.by = by
        self.iks = [dict(c, bend=1 if c.get("bendPositive", True) else -1, cmix=c.get("mix", 1.0)) for c in data.get("ik", [])]
        self.tcs = [dict(c, tmix=c.get("translateMix", 1.0)) for c in data.get("transform", [])]
        self.slots = []
        for s in data["slots"]:
            c = s.get("color", "ffffffff")
            color = [int(c[i:i + 2], 16) / 255.0 for i in range(0, 8, 2)]
            self.slots.append({"d": s, "color": list(color), "att": s.get("attachment"), "ffd": None})
        self.order = list(range(len(self.slots)))

    def update(self):
        for b in self.bones:
            b.applied = b.rotation
            b.world()
        for ik in self.iks:
            self.apply_ik(ik)
            for b in self.bones:
                b.world()
        for tc in self.tcs:
            bone, t = self.by[tc["bone"]], self.by[tc["target"]]
            goal = t.m @ np.array([tc.get("x", 0.0), tc.get("y", 0.0)]) + t.pos
            bone.pos = bone.pos + (goal - bone.pos) * tc["tmix"]
            for b in self.bones:
                if b.descends(bone):
                    b.world()

    def apply_ik(self, ik):
        t = self.by[ik["target"]]
        mix = ik["cmix"]
        names = ik["bones"]
        if len(names) == 1:
            b = self.by[names[0]]
            d = t.pos - b.pos
            aim = math.degrees(math.atan2(d[1], d[0])) - b.parent_rot()
            b.applied = b.rotation + (aim - b.rotation) * mix
            return
        p, c = self.by[names[0]], self.by[names[1]]
        l1 = float(np.linalg.norm(c.pos - p.pos))
        l2 = c.d.get("length", 0.0) * c.wsx
        d = t.pos - p.pos
        dd = float(np.linalg.norm(d))
        cos2 = (dd * dd - l1 * l1 - l2 * l2) / (2 * l1 * l2) if l1 > 0 and l2 > 0 else 1.0
        a2 = math.acos(min(1.0, max(-1.0, cos2))) * ik["bend"]
        a1 = math.atan2(d[1], d[0]) - math.atan2(l2 * math.sin(a2), l1 + l2 * math.cos(a2))
        aim_p = math.degrees(a1) - math.degrees(math.atan2(c.y, c.x)) - p.parent_rot()
        p.applied = p.rotation + (aim_p - p.rotation) * mix
        p.world()
        c.world()
        aim_c = math.degrees(a1 + a2) - c.parent_rot()
        c.applied = c.rotation + (aim_c - c.rotation) * mix

    # --- attachments ------------------------------------------------------------------------

    def attachment(self, slot_index, name):
        slot_name = self.data["slots"][slot_index]["name"]
        return self.data["skins"]["default"].get(slot_name, {}).get(name)

    def region_vertices(self, att, bone):
        r = self.regions[att["path"]]
        w, h = att.get("width", 32.0), att.get("height", 32.0)
        sx, sy = att.get("scaleX", 1.0), att.get("scaleY", 1.0)
        rsx = w / r["ow"] * sx
        rsy = h / r["oh"] * sy
        x0 = -w / 2 * sx + r["ox"] * rsx
        y0 = -h / 2 * sy + r["oy"] * rsy
        x1, y1 = x0 + r["w"] * rsx, y0 + r["h"] * rsy
        corners = np.array([[x0, y0], [x0, y1], [x1, y1], [x1, y0]])
        local = corners @ rot(att.get("rotation", 0.0)).T + np.array([att.get("x", 0.0), att.get("y", 0.0)])
        return (local @ bone.m.T + bone.pos).reshape(-1)

    def mesh_vertices(self, slot, att, bone):
        v = np.array(att["vertices"], dtype=float)
        if slot["ffd"] is not None and len(slot["ffd"]) == len(v):
            v = np.array(slot["ffd"])
        pts = v.reshape(-1, 2)
        return (pts @ bone.m.T + bone.pos).reshape(-1)

    def weighted_vertices(self, slot, att):
        v = att["vertices"]
        ffd = slot["ffd"]
        entries = sum(1 for _ in self.weight_entries(v))
        use = ffd is not None and len(ffd) == 2 * entries
        out, f, i = [], 0, 0
        while i < len(v):
            n = int(v[i])
            i += 1
            acc = np.zeros(2)
            for _ in range(n):
                b = self.bones[int(v[i])]
                p = np.array([v[i + 1], v[i + 2]])
                if use:
                    p = p + np.array(ffd[f:f + 2])
                acc += (b.m @ p + b.pos) * v[i + 3]
                i += 4
                f += 2
            out.extend(acc)
        return np.array(out)

    @staticmethod
    def weight_entries(v):
        i = 0
        while i < len(v):
            n = int(v[i])
            i += 1
            for _ in range(n):
                yield i
                i += 4

    def slot_vertices(self, name):
        k = [s["d"]["name"] for s in self.slots].index(name)
        slot = self.slots[k]
        att = self.attachment(k, slot["att"])
        bone = self.by[slot["d"]["bone"]]
        kind = att.get("type", "region")
        if kind == "region":
            return self.region_vertices(att, bone)
        if kind == "mesh":
            return self.mesh_vertices(slot, att, bone)
        if kind == "linkedmesh":
            return self.mesh_vertices(slot, self.attachment(k, att["parent"]), bone)
        return self.weighted_vertices(slot, att)


# --- timelines -----------------------------------------------------------------------------

def bezier_points(c):
    pts = []
    for i in range(1, BEZIER_SEGMENTS + 1):
        s = i / BEZIER_SEGMENTS
        u = 1 - s
        pts.append((3 * u * u * s * c[0] + 3 * u * s * s * c[2] + s ** 3, 3 * u * u * s * c[1] + 3 * u * s * s * c[3] + s ** 3))
    return pts


def curve_share(key, p):
    c = key.get("curve")
    if c == "stepped":
        return 0.0
    if not isinstance(c, list):
        return p
    px, py = 0.0, 0.0
    for x, y in bezier_points(c):
        if x >= p:
            return y if x <= px else py + (y - py) * (p - px) / (x - px)
        px, py = x, y
    return py + (1 - py) * (p - px) / (1 - px)


def locate(keys, t):
    """(key index, share to the next) or None before the first key."""
    if not keys or t < keys[0].get("time", 0):
        return None
    k = max(i for i, key in enumerate(keys) if key.get("time", 0) <= t)
    if k == len(keys) - 1:
        return k, 0.0
    t0, t1 = keys[k].get("time", 0), keys[k + 1].get("time", 0)
    p = min(1.0, max(0.0, (t - t0) / (t1 - t0))) if t1 > t0 else 0.0
    return k, curve_share(keys[k], p)


def lerp_field(keys, k, s, field, default):
    a = keys[k].get(field, default)
    if k == len(keys) - 1:
        return a
    return a + (keys[k + 1].get(field, default) - a) * s


def wrap(a):
    while a > 180:
        a -= 360
    while a < -180:
        a += 360
    return a


def color_of(key):
    c = key.get("color", "ffffffff")
    return [int(c[i:i + 2], 16) / 255.0 for i in range(0, 8, 2)]


def apply_animation(sk, anim, last, t, loop, alpha, events):
    duration = animation_duration(anim)
    if loop and duration > 0:
        t = math.fmod(t, duration)
        if t < 0:
            t += duration
        if last > 0:
            last = math.fmod(last, duration)
    for bone_name, tls in anim.get("bones", {}).items():
        b = sk.by[bone_name]
        for kind, keys in tls.items():
            at = locate(keys, t)
            if at is None:
                continue
            k, s = at
            if kind == "rotate":
                angle = keys[k].get("angle", 0.0)
                if k < len(keys) - 1:
                    angle += wrap(keys[k + 1].get("angle", 0.0) - angle) * s
                b.rotation += wrap(b.d.get("rotation", 0.0) + angle - b.rotation) * alpha
            elif kind == "translate":
                b.x += (b.d.get("x", 0.0) + lerp_field(keys, k, s, "x", 0.0) - b.x) * alpha
                b.y += (b.d.get("y", 0.0) + lerp_field(keys, k, s, "y", 0.0) - b.y) * alpha
            else:
                b.sx += (b.d.get("scaleX", 1.0) * lerp_field(keys, k, s, "x", 1.0) - b.sx) * alpha
                b.sy += (b.d.get("scaleY", 1.0) * lerp_field(keys, k, s, "y", 1.0) - b.sy) * alpha
    names = [s["d"]["name"] for s in sk.slots]
    for slot_name, tls in anim.get("slots", {}).items():
        slot = sk.slots[names.index(slot_name)]
        for kind, keys in tls.items():
            at = locate(keys, t)
            if at is None:
                continue
            k, s = at
            if kind == "color":
                a = color_of(keys[k])
                b = color_of(keys[k + 1]) if k < len(keys) - 1 else a
                for i in range(4):
                    slot["color"][i] += (a[i] + (b[i] - a[i]) * s - slot["color"][i]) * alpha
            else:
                slot["att"] = keys[k].get("name")
    for name, keys in anim.get("ik", {}).items():
        at = locate(keys, t)
        if at is None:
            continue
        k, s = at
        ik = next(c for c in sk.iks if c["name"] == name)
        ik["cmix"] += (lerp_field(keys, k, s, "mix", 1.0) - ik["cmix"]) * alpha
        ik["bend"] = 1 if keys[k].get("bendPositive", True) else -1
    for name, keys in anim.get("transform", {}).items():
        at = locate(keys, t)
        if at is None:
            continue
        k, s = at
        tc = next(c for c in sk.tcs if c["name"] == name)
        tc["tmix"] += (lerp_field(keys, k, s, "translateMix", 1.0) - tc["tmix"]) * alpha
    for skin, slots in anim.get("ffd", {}).items():
        for slot_name, meshes in slots.items():
            k_slot = names.index(slot_name)
            slot = sk.slots[k_slot]
            for mesh_name, keys in meshes.items():
                if slot["att"] != mesh_name:
                    continue
                att = sk.attachment(k_slot, mesh_name)
                at = locate(keys, t)
                if at is None:
                    continue
                k, s = at
                plain = att.get("type") == "mesh"
                n = len(att["vertices"]) if plain else 2 * sum(1 for _ in Skeleton.weight_entries(att["vertices"]))

                def key_vertices(key):
                    v = np.zeros(n)
                    vals = key.get("vertices", [])
                    off = key.get("offset", 0)
                    v[off:off + len(vals)] = vals
                    if plain:
                        v = v + np.array(att["vertices"], dtype=float)
                    return v

                a = key_vertices(keys[k])
                b = key_vertices(keys[k + 1]) if k < len(keys) - 1 else a
                target = a + (b - a) * s
                if slot["ffd"] is None or len(slot["ffd"]) != n:
                    slot["ffd"] = target
                else:
                    slot["ffd"] = slot["ffd"] + (target - slot["ffd"]) * alpha
    if "drawOrder" in anim:
        keys = anim["drawOrder"]
        at = locate(keys, t)
        if at is not None:
            key = keys[at[0]]
            n = len(sk.slots)
            if "offsets" not in key:
                sk.order = list(range(n))
            else:
                order = [None] * n
                moved = {names.index(o["slot"]): names.index(o["slot"]) + o["offset"] for o in key["offsets"]}
                for i, to in moved.items():
                    order[to] = i
                rest = iter(i for i in range(n) if i not in moved)
                sk.order = [o if o is not None else next(rest) for o in order]
    if "events" in anim:
        fire_events(anim["events"], last, t, events)


def fire_events(keys, last, t, out):
    if last > t:
        fire_events(keys, last, float("inf"), out)
        last = -1.0
    elif last >= keys[-1]["time"]:
        return
    for key in keys:
        if last < key["time"] <= t:
            out.append(key["name"])


def animation_duration(anim):
    times = []

    def scan(node):
        if isinstance(node, list):
            for key in node:
                if isinstance(key, dict) and "time" in key:
                    times.append(key["time"])
        elif isinstance(node, dict):
            for v in node.values():
                scan(v)

    scan(anim)
    return max(times) if times else 0.0


# --- scenarios -----------------------------------------------------------------------------

def pose(sk, meshes):
    out = {"bones": {}, "slots": {}}
    for b in sk.bones:
        out["bones"][b.name] = [b.x, b.y, b.rotation, b.sx, b.sy, float(b.pos[0]), float(b.pos[1]), b.wrot,
                                b.wsx, b.wsy, float(b.m[0, 0]), float(b.m[0, 1]), float(b.m[1, 0]), float(b.m[1, 1])]
    for s in sk.slots:
        out["slots"][s["d"]["name"]] = {"color": s["color"], "attachment": s["att"]}
    out["order"] = [sk.slots[i]["d"]["name"] for i in sk.order]
    out["ik"] = [[c["cmix"], c["bend"]] for c in sk.iks]
    out["tc"] = [c["tmix"] for c in sk.tcs]
    out["vertices"] = {m: [float(v) for v in sk.slot_vertices(m)] for m in meshes}
    return out


def main():
    data = json.load(open(sys.argv[1]))
    regions = read_atlas(sys.argv[2])
    # A region attachment's path defaults to its name.
    for skin in data["skins"].values():
        for slot in skin.values():
            for name, att in slot.items():
                att["_name"] = name
                if "path" not in att and att.get("type", "region") == "region":
                    att["path"] = name
    anims = data["animations"]
    result = {}
    sk = Skeleton(data, regions)
    sk.update()
    result["setup"] = pose(sk, ["body", "arm", "skin", "extra"])
    result["swing"] = {}
    for t in [0.0, 0.15, 0.35, 0.5, 0.75, 1.0, 1.4]:
        sk = Skeleton(data, regions)
        apply_animation(sk, anims["swing"], -1, t, False, 1.0, [])
        sk.update()
        result["swing"]["%g" % t] = pose(sk, ["body", "arm", "skin"])
    sk = Skeleton(data, regions)
    apply_animation(sk, anims["swing"], -1, 0.4, False, 1.0, [])
    apply_animation(sk, anims["walk"], -1, 1.2, False, 0.3, [])
    sk.update()
    result["mix"] = pose(sk, ["body", "arm", "skin"])
    sk = Skeleton(data, regions)
    apply_animation(sk, anims["walk"], -1, 2.0, False, 1.0, [])
    sk.update()
    result["walk_end"] = pose(sk, ["skin"])
    result["events"] = []
    for last, t, loop in [(0, 0.1, 0), (0.05, 0.5, 0), (0.5, 1.0, 0), (0.9, 1.2, 1), (0.1, 0.1, 0), (-1, 0.1, 0),
                          (0.75, 2.75, 1)]:
        fired = []
        apply_animation(Skeleton(data, regions), anims["swing"], last, t, bool(loop), 1.0, fired)
        result["events"].append({"last": last, "time": t, "loop": loop, "names": fired})
    json.dump(result, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
