"""The sweep's closing line counts the processor time of workers ended at the
time limit.

A one-worker sweep of one class with --duration ends the worker mid-round: it
is ended by the runner, not by itself. Its own reports (the TIME lines of
--slowest: start-up and each class it finished, measured by the worker) are a
lower bound for what the closing line must say the children used.

    sweep_child_time_check.py RUDO_SWEEP
"""

import re
import subprocess
import sys


def sweep_once(sweep, seconds):
    # The duration is what ends the run here; the time this test waits for is
    # the sweep's own end, which the duration brings.
    run = subprocess.run(
        [sweep, "--jobs", "1", "--duration", str(seconds), "--slowest", "1000", "RUDORegion"],
        capture_output=True, text=True, timeout=1800)
    out = run.stdout
    closing = re.search(r"the children's processor time ([0-9.]+) s\)", out)
    if run.returncode != 0 or not closing or "duration reached" not in out:
        print(out + run.stderr)
        return None
    reported = sum(float(t) for t in re.findall(r"^TIME +([0-9.]+) s ", out, re.M))
    return out, float(closing.group(1)), reported


def main():
    sweep = sys.argv[1]
    # On a busy machine the worker may get little processor time before the
    # duration ends it; the check needs it to have reported some, so a run
    # whose worker reported almost nothing is made again, longer.
    for seconds in (6, 24, 96):
        result = sweep_once(sweep, seconds)
        if result is None:
            print("0 passed, 1 failed: the sweep did not end at its duration with a closing line")
            return 1
        out, total, reported = result
        if reported >= 0.2:
            break
    # The closing line has one decimal, the TIME lines two.
    if total <= 0 or total + 0.06 < reported:
        print(out)
        print("0 passed, 1 failed: the closing line says %.1f s of processor time; the workers reported %.2f s"
              % (total, reported))
        return 1
    print("closing line %.1f s, the workers' own reports %.2f s" % (total, reported))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
