#!/usr/bin/env python3
"""Checks what an example did against what its expect.py says it must do
(worked out from the example's own numbers, never from the engine's output).

    examples_check.py EXAMPLE_FOLDER SHOT [LOG [AUDIO]]

expect.py may define any of:
  expect()           the frame the example shows once still, an H x W x 3
                     array of colours 0..1 (numpy), or that and an H x W
                     array of booleans, false where the frame is not
                     compared (text in a font the example does not choose);
  check_log(lines)   what the example printed, its lines without their ends;
  check_sound(samples, rate)
                     what it played: a float32 array of frames x channels.
A check function raises AssertionError saying what is wrong.

A pixel differs when a colour channel is more than 16 (of 255) from the
expected value (8-bit textures and colours round); the frame agrees when at
most 64 pixels differ (a shape's edge exactly on a pixel boundary may be lit
on either side). Prints what it finds; exit status 0 when everything agrees.
"""
import importlib.util
import os
import sys

import numpy as np
from PIL import Image

CHANNEL_TOLERANCE = 16
PIXEL_TOLERANCE = 64
# What the engine's mixer hands SDL: 32-bit float stereo at this rate
# (SDL's disk driver writes it as it comes).
AUDIO_RATE = 48000
AUDIO_CHANNELS = 2


def check_frame(name, module, shot):
    want = module.expect()
    care = None
    if isinstance(want, tuple):
        want, care = want
    want = np.round(np.clip(want, 0, 1) * 255).astype(int)
    got = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    if got.shape != want.shape:
        print("%s: the frame is %dx%d, the expectation %dx%d"
              % (name, got.shape[1], got.shape[0], want.shape[1], want.shape[0]))
        return False
    delta = np.abs(got - want).max(axis=2)
    if care is not None:
        delta[~care] = 0
    bad = np.argwhere(delta > CHANNEL_TOLERANCE)
    if len(bad) > PIXEL_TOLERANCE:
        y0, x0 = bad.min(axis=0)
        y1, x1 = bad.max(axis=0)
        y, x = bad[0]
        print("%s: %d pixels differ within x %d..%d, y %d..%d; the first at (%d, %d) is %s, expected %s"
              % (name, len(bad), x0, x1, y0, y1, x, y, tuple(got[y, x]), tuple(want[y, x])))
        return False
    print("%s: the frame agrees (%d pixels differ)" % (name, len(bad)))
    return True


def run_check(name, what, check, *args):
    try:
        check(*args)
    except AssertionError as e:
        print("%s: %s: %s" % (name, what, e))
        return False
    print("%s: %s agrees" % (name, what))
    return True


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit("usage: examples_check.py EXAMPLE_FOLDER SHOT [LOG [AUDIO]]")
    folder, shot = sys.argv[1:3]
    log = sys.argv[3] if len(sys.argv) > 3 else None
    audio = sys.argv[4] if len(sys.argv) > 4 else None
    spec = importlib.util.spec_from_file_location("expect", os.path.join(folder, "expect.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    name = os.path.basename(os.path.normpath(folder))
    ok = True
    if hasattr(module, "expect"):
        ok = check_frame(name, module, shot) and ok
    if hasattr(module, "check_log"):
        if log is None:
            print("%s: no log given to check" % name)
            return 1
        with open(log, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        ok = run_check(name, "the log", module.check_log, lines) and ok
    if hasattr(module, "check_sound"):
        if audio is None or not os.path.exists(audio):
            print("%s: no sound was written" % name)
            return 1
        raw = np.fromfile(audio, dtype="<f4")
        samples = raw[: len(raw) // AUDIO_CHANNELS * AUDIO_CHANNELS].reshape(-1, AUDIO_CHANNELS)
        ok = run_check(name, "the sound", module.check_sound, samples, AUDIO_RATE) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
