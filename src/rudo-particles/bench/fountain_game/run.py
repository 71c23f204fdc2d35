#!/usr/bin/env python3
"""The particle fountain game pair: the host's game (host/) and the peer's
(love/) run in turn on the same cores, round after round, each printing its
mean frame time; per round the ratio host / peer, then the host's, the
peer's and the ratio's min / median / max. Runs on the display it is given
(DISPLAY), or starts an Xvfb of 1280x720 for the rounds.

  run.py --host build/release/host/rudo_host --package build/release/content/_system.g
         [--rounds 5] [--cpus 2,3] [--gfx default|gl|both] [--n 10000] [--frames 600]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MS = re.compile(r"ms/frame=([0-9.]+)")


def run_one(cmd, env, cwd=None, timeout=300):
    out = subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         timeout=timeout).stdout
    found = MS.findall(out)
    if not found:
        sys.stderr.write("no frame time from %s:\n%s\n" % (" ".join(cmd), out[-2000:]))
        return None
    return float(found[-1])


def host_command(args, game, gfx):
    # The host starts the game in content/game below the folder it runs in.
    cmd = ["taskset", "-c", args.cpus, os.path.abspath(args.host)]
    if gfx == "gl":
        cmd += ["--gfx", "gl"]
    return cmd


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", required=True)
    p.add_argument("--package", required=True)
    p.add_argument("--peer", default="love")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--cpus", default="2,3")
    p.add_argument("--gfx", default="both", choices=["default", "gl", "both"])
    p.add_argument("--n", type=int, default=10000)
    p.add_argument("--frames", type=int, default=600)
    args = p.parse_args()

    scratch = tempfile.mkdtemp(prefix="fountain.")
    game = os.path.join(scratch, "content", "game")
    shutil.copytree(os.path.join(HERE, "host"), game)
    shutil.copy(args.package, os.path.join(game, "_system.g"))
    env = dict(os.environ, FOUNTAIN_N=str(args.n), FOUNTAIN_FRAMES=str(args.frames), vblank_mode="0",
               LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", str(len(args.cpus.split(",")))))
    xvfb = None
    if not env.get("DISPLAY"):
        display = ":%d" % (90 + os.getpid() % 100)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        env["DISPLAY"] = display
    backends = ["default", "gl"] if args.gfx == "both" else [args.gfx]
    peer_cmd = ["taskset", "-c", args.cpus, args.peer, os.path.join(HERE, "love")]
    results = {b: [] for b in backends}
    peers = []
    try:
        for r in range(args.rounds):
            row = {}
            # Interleaved: the peer between the host's two backends, the
            # order turned each round.
            order = backends[:] if r % 2 == 0 else backends[::-1]
            row[order[0]] = run_one(host_command(args, game, order[0]), env, cwd=scratch)
            peer = run_one(peer_cmd, env)
            for b in order[1:]:
                row[b] = run_one(host_command(args, game, b), env, cwd=scratch)
            if peer is None or any(v is None for v in row.values()):
                continue
            peers.append(peer)
            line = "round %d: peer %.3f ms" % (r + 1, peer)
            for b in backends:
                results[b].append((row[b], row[b] / peer))
                line += ", host %s %.3f ms (%.2fx)" % (b, row[b], row[b] / peer)
            print(line, flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(scratch, ignore_errors=True)

    def mmm(values):
        return "%.3f / %.3f / %.3f" % (min(values), statistics.median(values), max(values))

    print("fountain N=%d, %d frames, cpus %s, %d rounds (min / median / max)" %
          (args.n, args.frames, args.cpus, len(peers)))
    if not peers:
        return 1
    print("  peer ms/frame          %s" % mmm(peers))
    for b in backends:
        print("  host %-8s ms/frame  %s" % (b, mmm([v[0] for v in results[b]])))
        print("  ratio %-8s         %s" % (b, mmm([v[1] for v in results[b]])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
