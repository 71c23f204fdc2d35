#!/usr/bin/env python3
"""The peer suite's runner: each case's game on the engine's host and on the
peer engine (LÖVE 11.4), pinned to the same cores, in interleaved rounds on
one virtual display, with the figures of both and their ratio per round.

    bench/peer/run.py [--cores 6,7] [--rounds 5] [--cases sprites-10k,calls]
                      [--host build/release/host/rudo_host]
                      [--system-package build/release/content/_system.g]
                      [--quick]

Without --host it uses (and, when missing, builds) the Release host of
build/release. The peer program (`love`, BENCH_PEER_PROGRAM) is installed
from Debian when missing. --quick runs every case once for a few frames at
a small size: a check that each case still runs (and that the engine's
drawing cases put something on screen), its figures meaningless.
The exit status is 1 when a run printed no figures.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SUITE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(SUITE))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The engine games that draw something: in --quick they must.
DRAWN = ("sprites", "particles", "tiles", "text")


class Variant:
    """One game run a round: a side (engine or love), its case folder, the
    host's options (engine) and the environment the game reads."""

    def __init__(self, label, side, case, env=None, options=()):
        self.label, self.side, self.case = label, side, case
        self.env, self.options = dict(env or {}), list(options)


class Row:
    """A figure of one variant against the same figure of another, round by
    round."""

    def __init__(self, title, metric, unit, a, b):
        self.title, self.metric, self.unit, self.a, self.b = title, metric, unit, a, b


class Group:
    def __init__(self, name, variants, rows):
        self.name, self.variants, self.rows = name, variants, rows


def short(n):
    return "%dk" % (n // 1000) if n % 1000 == 0 else str(n)


def sprite_group(n, warm, frames):
    env = {"BENCH_N": n, "BENCH_WARM": warm, "BENCH_FRAMES": frames}
    variants = [
        Variant("engine", "engine", "sprites", env),
        Variant("engine-gl", "engine", "sprites", env, ["--gfx", "gl"]),
        Variant("love-draw", "love", "sprites", dict(env, BENCH_MODE="draw")),
        Variant("love-batch", "love", "sprites", dict(env, BENCH_MODE="batch")),
    ]
    s = short(n)
    rows = [
        Row("sprites %s: default backend vs draw" % s, "ms_per_frame", "ms", "engine", "love-draw"),
        Row("sprites %s: default backend vs batch" % s, "ms_per_frame", "ms", "engine", "love-batch"),
        Row("sprites %s: --gfx gl vs draw" % s, "ms_per_frame", "ms", "engine-gl", "love-draw"),
        Row("sprites %s: --gfx gl vs batch" % s, "ms_per_frame", "ms", "engine-gl", "love-batch"),
        Row("sprites %s: default backend vs --gfx gl" % s, "ms_per_frame", "ms", "engine", "engine-gl"),
    ]
    if n >= 50000:
        rows += [
            Row("peak RSS %s: default backend vs draw" % s, "peak_kb", "KB", "engine", "love-draw"),
            Row("peak RSS %s: --gfx gl vs draw" % s, "peak_kb", "KB", "engine-gl", "love-draw"),
            Row("peak RSS %s: default backend vs batch" % s, "peak_kb", "KB", "engine", "love-batch"),
        ]
    return Group("sprites-%s" % s, variants, rows)


def pair_group(name, case, env, metrics, backends=True):
    """A case whose engine game runs on the default backend (and on --gfx gl
    when `backends`) against the peer's one game."""
    variants = [Variant("engine", "engine", case, env)]
    if backends:
        variants.append(Variant("engine-gl", "engine", case, env, ["--gfx", "gl"]))
    variants.append(Variant("love", "love", case, env))
    rows = []
    for metric, unit, title in metrics:
        both = backends and metric != "heap_kb"  # the heap is measured before a backend starts
        rows.append(Row("%s: default backend" % title if both else title, metric, unit, "engine", "love"))
        if both:
            rows.append(Row("%s: --gfx gl" % title, metric, unit, "engine-gl", "love"))
    return Group(name, variants, rows)


def groups(quick):
    ms = [("ms_per_frame", "ms", None)]

    def frame_case(name, case, n, warm, frames, backends=True):
        env = {"BENCH_N": n, "BENCH_WARM": warm, "BENCH_FRAMES": frames, "BENCH_FONT": FONT}
        title = {"particles": "particles %s fountain" % short(n), "tiles": "tile map %dx%d" % (n, n),
                 "text": "text layout (page a frame)", "physics": "Box2D %d bodies" % n}[case]
        return pair_group(name, case, env, [("ms_per_frame", "ms", title)], backends)

    if quick:
        return [
            sprite_group(1000, 2, 3),
            frame_case("particles", "particles", 1000, 2, 3),
            frame_case("tiles", "tiles", 128, 2, 3),
            frame_case("text", "text", 0, 2, 3),
            frame_case("physics", "physics", 100, 2, 3, backends=False),
            pair_group("calls", "calls", {"BENCH_N": 20000},
                       [("call_ns", "ns", "call pair body:setTransform + getPosition"),
                        ("churn_ns", "ns", "object churn RUDOMatrix.new / newTransform")], backends=False),
            pair_group("startup", "startup", {}, [("startup_ms", "ms", "start-up to the first frame"),
                                                  ("heap_kb", "KB", "Lua heap at start")]),
        ]
    return [
        sprite_group(1000, 30, 200),
        sprite_group(10000, 20, 40),
        sprite_group(50000, 6, 10),
        sprite_group(100000, 4, 6),
        frame_case("particles", "particles", 10000, 150, 100),
        frame_case("tiles", "tiles", 1024, 30, 100),
        frame_case("text", "text", 0, 10, 100),
        frame_case("physics", "physics", 1000, 30, 300, backends=False),
        pair_group("calls", "calls", {"BENCH_N": 2000000},
                   [("call_ns", "ns", "call pair body:setTransform + getPosition"),
                    ("churn_ns", "ns", "object churn RUDOMatrix.new / newTransform")], backends=False),
        pair_group("startup", "startup", {}, [("startup_ms", "ms", "start-up to the first frame"),
                                              ("heap_kb", "KB", "Lua heap at start")]),
    ]


def ensure_peer(program):
    if shutil.which(program):
        return program
    if program != "love":
        sys.exit("error: the peer program %s is not there" % program)
    print("Installing the peer engine: love (Debian)", flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "love"], check=True, env=env)
    return program


def ensure_host(args):
    if args.host:
        # The system package of the host's build folder, or one beside it.
        package = args.system_package
        for guess in (os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.host))), "content",
                                   "_system.g"), os.path.join(os.path.dirname(os.path.abspath(args.host)), "_system.g")):
            if not package and os.path.exists(guess):
                package = guess
        if not package:
            sys.exit("error: no system package for %s: name it with --system-package" % args.host)
        return os.path.abspath(args.host), os.path.abspath(package)
    build = os.path.join(ROOT, "build", "release")
    host = os.path.join(build, "host", "rudo_host")
    package = os.path.join(build, "content", "_system.g")
    if not (os.path.exists(host) and os.path.exists(package)):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DJB_BUILD_TESTS=OFF", "-DJB_BUILD_BENCH=OFF"], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "rudo_host"], check=True)
    return host, package


class Display:
    """One virtual display for every run, pinned to the same cores: both
    engines present through it."""

    def __init__(self, cores):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["taskset", "-c", cores, "Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1280x720x24", "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            sys.exit("error: the virtual display (Xvfb) did not start")
        self.name = ":" + number.decode()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Runner:
    def __init__(self, args, host, package, peer):
        self.args, self.host, self.peer = args, host, peer
        self.cores = args.cores
        self.scratch = tempfile.mkdtemp(prefix="rudo-peer-bench.")
        self.starts = {}
        # The engine's games each get a copy with the system package beside
        # them and a start folder whose content/game is that copy, as the
        # host's run command lays them out.
        for case in sorted(os.listdir(os.path.join(SUITE, "engine"))):
            game = os.path.join(self.scratch, "games", case)
            shutil.copytree(os.path.join(SUITE, "engine", case), game)
            shutil.copy(package, os.path.join(game, "_system.g"))
            start = os.path.join(self.scratch, "start", case)
            os.makedirs(os.path.join(start, "content"))
            os.symlink(game, os.path.join(start, "content", "game"))
            self.starts[case] = start
        self.display = Display(self.cores)
        self.base_env = dict(os.environ, DISPLAY=self.display.name, LIBGL_ALWAYS_SOFTWARE="1",
                             GALLIUM_DRIVER="llvmpipe", LP_NUM_THREADS=str(len(self.cores.split(","))),
                             vblank_mode="0", SDL_AUDIODRIVER="dummy",
                             BENCH_COMMON=os.path.join(SUITE, "common"))

    def close(self):
        self.display.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run(self, v):
        """The figures one run of a variant printed, or None with the end of
        its output."""
        env = dict(self.base_env)
        env.update({k: str(x) for k, x in v.env.items()})
        if self.args.quick and v.side == "engine":
            env["BENCH_CHECK"] = "1"  # the third frame is read back: a case must draw
        if v.side == "engine":
            command, cwd = [self.host] + v.options, self.starts[v.case]
        else:
            command, cwd = [self.peer, os.path.join(SUITE, "love", v.case)], self.scratch
        command = ["taskset", "-c", self.cores] + command
        launched = time.time() * 1000.0
        try:
            done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=self.args.timeout)
            out = done.stdout.decode(errors="replace")
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"").decode(errors="replace") + "\n(timed out)"
        figures = {}
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "BENCH":
                try:
                    figures[parts[1]] = float(parts[2])
                except ValueError:
                    pass
        if "lit_armed" in figures and "lit_pixels" not in figures:
            return None, "\n".join(out.splitlines()[-15:] + ["(the frame read back never reported: the check failed)"])
        if v.case in DRAWN and figures.get("lit_pixels") == 0:
            return None, "\n".join(out.splitlines()[-15:] + ["(the frame read back was black: the case drew nothing)"])
        if "first_frame_epoch_ms" in figures:
            figures["startup_ms"] = figures.pop("first_frame_epoch_ms") - launched
        if not figures:
            return None, "\n".join(out.splitlines()[-15:])
        return figures, None


def spread(values):
    return min(values), statistics.median(values), max(values)


def fmt(values, unit):
    if not values:
        return "%-30s" % "no figure"
    lo, mid, hi = spread(values)
    digits = 0 if unit == "KB" else (1 if mid >= 100 else (2 if mid >= 1 else 3))
    return "%-30s" % ("%.*f / %.*f / %.*f %s" % (digits, lo, digits, mid, digits, hi, unit))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cores", default="6,7", help="the cores both engines are pinned to (taskset -c)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cases", default="", help="comma-separated case names (default: all)")
    parser.add_argument("--host")
    parser.add_argument("--system-package")
    parser.add_argument("--quick", action="store_true", help="each case once, a few frames, small sizes")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take")
    args = parser.parse_args()
    rounds = 1 if args.quick else max(1, args.rounds)

    selected = [g for g in groups(args.quick) if not args.cases or g.name in args.cases.split(",")]
    if not selected:
        sys.exit("error: no case named %s; the cases: %s" %
                 (args.cases, ", ".join(g.name for g in groups(args.quick))))
    peer = ensure_peer(os.environ.get("BENCH_PEER_PROGRAM", "love"))
    host, package = ensure_host(args)
    runner = Runner(args, host, package, peer)
    failed = 0
    results = []
    started = time.time()
    try:
        for group in selected:
            figures = {v.label: [] for v in group.variants}
            for r in range(rounds):
                # Interleaved: each round starts with the next variant.
                order = group.variants[r % len(group.variants):] + group.variants[:r % len(group.variants)]
                for v in order:
                    got, why = runner.run(v)
                    if got is None:
                        failed += 1
                        print("FAILED %s %s (round %d):\n%s" % (group.name, v.label, r + 1, why), flush=True)
                    figures[v.label].append(got)
            results.append((group, figures))
            print_group(group, figures, rounds)
    finally:
        runner.close()
    memory_rows(results)
    print("\n%d rounds on cores %s, %.0f s%s" % (rounds, args.cores, time.time() - started,
                                                  "; %d runs printed no figures" % failed if failed else ""))
    return 1 if failed else 0


def paired(figures, a, b, metric):
    """The figure of a and of b, and a / b, over the rounds where both ran."""
    av, bv, ratio = [], [], []
    for fa, fb in zip(figures[a], figures[b]):
        if fa and fb and metric in fa and metric in fb:
            av.append(fa[metric])
            bv.append(fb[metric])
            if fb[metric] > 0:
                ratio.append(fa[metric] / fb[metric])
    return av, bv, ratio


def print_group(group, figures, rounds):
    print("\n%-52s %-30s %-30s %s" % ("%s (%d rounds; min / median / max)" % (group.name, rounds), "engine",
                                      "peer", "ratio engine/peer"), flush=True)
    for row in group.rows:
        av, bv, ratio = paired(figures, row.a, row.b, row.metric)
        print("%-52s %s %s %s" % (row.title, fmt(av, row.unit), fmt(bv, row.unit), fmt(ratio, "x")), flush=True)


def memory_rows(results):
    """KB per sprite: the growth of the peak resident set from 50k to 100k
    sprites over the 50k sprites added, round by round."""
    by_name = {g.name: f for g, f in results}
    if "sprites-50k" not in by_name or "sprites-100k" not in by_name:
        return
    low, high = by_name["sprites-50k"], by_name["sprites-100k"]

    def per_sprite(label):
        out = []
        for a, b in zip(low[label], high[label]):
            if a and b and "peak_kb" in a and "peak_kb" in b:
                out.append((b["peak_kb"] - a["peak_kb"]) / 50000.0)
        return out

    print("\n%-52s %-30s %-30s %s" % ("KB per sprite (peak RSS 100k - 50k) / 50k", "engine", "peer",
                                      "ratio engine/peer"))
    for a, b, title in [("engine", "love-draw", "default backend vs draw"), ("engine-gl", "love-draw",
                                                                               "--gfx gl vs draw"),
                        ("engine", "love-batch", "default backend vs batch")]:
        av, bv = per_sprite(a), per_sprite(b)
        ratio = [x / y for x, y in zip(av, bv) if y > 0]
        print("%-52s %s %s %s" % (title, fmt(av, "KB/sprite"), fmt(bv, "KB/sprite"), fmt(ratio, "x")))


if __name__ == "__main__":
    sys.exit(main())
