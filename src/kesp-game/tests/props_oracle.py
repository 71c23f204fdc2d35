# The studio and game props' numbers computed with numpy, independently of
# the engine: the 2.5D render transform, the depth-offset counter, the
# canvas prop's corners, the light's position and normal, the world-space
# setters under rotated and scaled parents, and a grid tile's matrix.
#
# Reads the case file the test writes, one case a line:
#     <kind> <name> <inputs...> = <the engine's outputs...>
# computes each case's expected outputs from its inputs, checks them against
# the worked numbers known for the named cases (WORKED, below), and compares
# the engine's outputs with them. Prints the table (name, numpy, engine) and
# exits 1 when anything differs.
import math
import sys

import numpy as np

F = np.float32
DEG = math.pi / 180.0


def affine(m4):
    """The 12 column-major elements of a 4x4 affine matrix."""
    return [m4[r, c] for c in range(4) for r in range(3)]


def T(x, y, z):
    m = np.eye(4)
    m[:3, 3] = (x, y, z)
    return m


def S(x, y, z):
    return np.diag([x, y, z, 1.0])


def Rx(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1.0]])


def Ry(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0], [0, 0, 0, 1.0]])


def Rz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0, 0], [s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1.0]])


def wrap(deg):
    return deg % 360.0


def scale_rotate(sx, sy, sz, rx, ry, rz):
    """Scale first, then rotations about x, y and z (degrees)."""
    return Rz(wrap(rz) * DEG) @ Ry(wrap(ry) * DEG) @ Rx(wrap(rx) * DEG) @ S(sx, sy, sz)


def f32(v):
    return F(v)


def round_half_up(v, step, force):
    """floor(v * s + 0.5) / s in single precision; whole units when forced."""
    v = f32(v)
    if force:
        return float(np.floor(v + F(0.5)))
    s = f32(step)
    return float(np.floor(v * s + F(0.5)) / s)


def round_down(v, step, force):
    v = f32(v)
    if force:
        return float(np.floor(v))
    s = f32(step)
    return float(np.floor(v * s) / s)


def case_rt(a):
    lx, ly, lz, lrz, lscl, x, y, z, rx, ry, rz, sx, sy, sz, step, force, sync, floor, zfrac = a
    logic = T(lx, ly, lz) @ Rz(lrz * DEG) @ S(lscl, lscl, lscl)
    m = scale_rotate(sx, sy, sz, rx, ry, rz)
    if sync:
        start = logic.copy()
        start[:3, 3] = 0
        m = start @ m
    if floor:
        tilt = Rx(-math.pi / 4) @ S(1.0, 1.414, 1.0)
        m = tilt @ m
    wl = logic[:3, 3]
    # Single-precision sums, as the engine adds the floats.
    X = f32(wl[0]) + f32(x)
    Y = f32(wl[1]) + f32(wl[2]) + f32(y)
    Z = f32(z) - f32(wl[1])
    out = affine(m)
    out[9] = round_half_up(X, step, force)
    out[10] = round_half_up(Y, step, force)
    out[11] = round_half_up(Z, step, force) + float(f32(zfrac))
    return out


def case_zfrac(a):
    (counter,) = a
    return [float(F((int(counter) % 100) + 1) / F(100) * F(0.1))]


def case_canvas(a):
    x, y, z, step, force = a
    return [round_down(x, step, force), round_down(f32(y) + f32(z), step, force), -y]


def case_light(a):
    x, y, z, rz = a
    m = T(x, y, z) @ Rz(rz * DEG)
    t = m[:3, 3]
    n = m[:3, :3] @ np.array([0.0, 1.0, 0.0])
    n = n / np.linalg.norm(n)
    return [t[0], t[1], t[1] + 2 * t[2], n[0], n[1], n[2]]


def parent_mtx(px, py, pz, prz, psx, psy):
    return T(px, py, pz) @ Rz(prz * DEG) @ S(psx, psy, 1.0)


def case_worldloc(a):
    """The child's world location after setWorldLoc: the target itself,
    reached through the parent's inverse and back."""
    px, py, pz, prz, psx, psy, x, y, z = a
    p = parent_mtx(px, py, pz, prz, psx, psy)
    local = np.linalg.inv(p) @ np.array([x, y, z, 1.0])
    world = p @ local
    return [world[0], world[1], world[2], local[0], local[1], local[2]]


def case_worldrot(a):
    """setWorldRot under a parent rotated about z: the local angle, and the
    angle of the child's world x axis."""
    prz, angle = a
    p = Rz(prz * DEG)
    local = angle - math.degrees(math.atan2(p[1, 0], p[0, 0]))
    world = p @ Rz(local * DEG)
    return [local, math.degrees(math.atan2(world[1, 0], world[0, 0]))]


def case_loc2d(a):
    """SYNC_WORLD_LOC_2D without a parent: world x, y from the source's
    translation, the prop's own z, the angle of the source's x axis."""
    sx, sy, sz, srz, oldz = a
    src = T(sx, sy, sz) @ Rz(srz * DEG)
    return [src[0, 3], src[1, 3], oldz, math.degrees(math.atan2(src[1, 0], src[0, 0]))]


def case_tile(a):
    """A tile of a rectangular grid: cell (col, row) of size w x h has its
    centre at ((col + 0.5) w, (row + 0.5) h); mirrored axes are negated."""
    col, row, w, h, tile = a
    tile = int(tile)
    cx, cy = (col + 0.5) * w, (row + 0.5) * h
    ax = -w if tile & 0x20000000 else w
    ay = -h if tile & 0x40000000 else h
    return [(tile & 0x0FFFFFFF) - 1, ax, 0, 0, 0, ay, 0, cx, cy, -cy]


KINDS = {
    "rt": case_rt,
    "zfrac": case_zfrac,
    "canvas": case_canvas,
    "light": case_light,
    "worldloc": case_worldloc,
    "worldrot": case_worldrot,
    "loc2d": case_loc2d,
    "tile": case_tile,
}

# The worked numbers known for named cases: {output index: value}, with the
# tolerance their stated digits allow.
WORKED = {
    "logic_10_20_5_prop_1_2_3": ({9: 11, 10: 27, 11: -17}, 0),
    "logic_x_0.3_step_2": ({9: 0.5}, 0),
    "logic_x_0.3_step_1": ({9: 0}, 0),
    "logic_x_0.3_force": ({9: 0}, 0),
    "step_4_x_0.125": ({9: 0.25}, 0),
    "round_-0.25_step_2": ({9: 0}, 0),
    "round_0.25_step_2": ({9: 0.5}, 0),
    "sync_rot_90_scale_2": ({0: 0, 1: 2, 3: -2, 4: 0, 8: 2}, 1e-5),
    "floor_view": ({0: 1, 1: 0, 2: 0, 3: 0, 4: 0.99985, 5: -0.99985}, 1e-5),
    "zfrac_1": ({0: 0.001}, 1e-9),
    "zfrac_2": ({0: 0.002}, 1e-9),
    "zfrac_3": ({0: 0.003}, 1e-9),
    "zfrac_100": ({0: 0.1}, 1e-8),
    "zfrac_101": ({0: 0.001}, 1e-9),
    "canvas_2.7_3.2_1.5_step_1": ({0: 2, 1: 4, 2: -3.2}, 1e-6),
    "canvas_2.7_3.2_1.5_step_2": ({0: 2.5, 1: 4.5, 2: -3.2}, 1e-6),
    "canvas_2.7_3.2_1.5_force": ({0: 2, 1: 4, 2: -3.2}, 1e-6),
    "canvas_x_-0.25_step_1": ({0: -1}, 0),
    "canvas_x_0.99_step_1": ({0: 0}, 0),
    "light_1_2_3": ({0: 1, 1: 2, 2: 8, 3: 0, 4: 1, 5: 0}, 1e-6),
    "light_rot_90": ({3: -1, 4: 0, 5: 0}, 1e-6),
    "world_rot_90_under_30": ({0: 60, 1: 90}, 1e-4),
    "loc2d_3_4_7": ({0: 3, 1: 4, 2: 9}, 0),
    "tile_3_xflip_col_2_row_5": ({0: 2, 1: -16, 5: 8, 7: 40, 8: 44, 9: -44}, 0),
}

# Engine against numpy: matrix parts through the engine's single-precision
# sines, translations through the same float sums and rounding.
TOLERANCE = {"rt": 2e-5, "zfrac": 1e-9, "canvas": 1e-6, "light": 1e-5, "worldloc": 5e-4, "worldrot": 5e-4,
             "loc2d": 5e-4, "tile": 1e-6}


def main():
    failures = 0
    seen = set()
    print("%-32s %-8s %s" % ("case", "", "values"))
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            kind, name = words[0], words[1]
            split = words.index("=")
            inputs = [float(w) for w in words[2:split]]
            engine = [float(w) for w in words[split + 1:]]
            expected = [float(v) for v in KINDS[kind](inputs)]
            seen.add(name)
            print("%-32s numpy  %s" % (name, " ".join("%.6g" % v for v in expected)))
            print("%-32s engine %s" % ("", " ".join("%.6g" % v for v in engine)))
            if name in WORKED:
                values, tol = WORKED[name]
                for i, v in values.items():
                    if abs(expected[i] - v) > tol:
                        print("  worked number %d: numpy %.9g, stated %.9g" % (i, expected[i], v))
                        failures += 1
            if len(engine) != len(expected):
                print("  %d engine values, %d expected" % (len(engine), len(expected)))
                failures += 1
                continue
            tol = TOLERANCE[kind]
            for i, (e, g) in enumerate(zip(expected, engine)):
                if abs(e - g) > tol * max(1.0, abs(e)):
                    print("  value %d: engine %.9g, numpy %.9g" % (i, g, e))
                    failures += 1
    for name in sorted(set(WORKED) - seen):
        print("  worked case %s was not run" % name)
        failures += 1
    print("%d mismatches" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
