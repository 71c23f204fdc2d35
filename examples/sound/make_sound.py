#!/usr/bin/env python3
"""Makes the sound example's files: tone.wav, a 440 Hz sine at half of full
scale for half a second (16-bit mono, 22050 frames a second), and, with the
bank compiler the build makes, tone.bank from tone.json:

    examples/sound/make_sound.py [STUDIOBANK]

(STUDIOBANK defaults to build/release/host/studiobank). Both files are kept
in the folder so that `scripts/run.sh examples/sound` runs as it is; the
examples' test checks that tone.bank is what tone.json compiles to."""
import math
import os
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE, SECONDS, PITCH, LEVEL = 22050, 0.5, 440.0, 0.5


def main():
    frames = b"".join(struct.pack("<h", round(32767 * LEVEL * math.sin(2 * math.pi * PITCH * i / RATE)))
                      for i in range(int(RATE * SECONDS)))
    with wave.open(os.path.join(HERE, "tone.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "../../build/release/host/studiobank")
    subprocess.run([tool, os.path.join(HERE, "tone.json"), os.path.join(HERE, "tone.bank")], check=True)


if __name__ == "__main__":
    main()
