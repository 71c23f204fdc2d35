#!/usr/bin/env python3
"""Makes this example's files: two sounds in sounds/ (16-bit mono WAV, 22050
frames a second, sines at 0.4 of full scale: coin.wav 880 Hz for 0.3 s,
hit.wav 220 Hz for 0.2 s) and sounds.bank, what the bank command makes of
that folder:

    examples/sound-folder/make_sounds.py

(JB_STUDIOBANK names a bank compiler already built, as for the command.)
Both are kept in the folder so that `scripts/run.sh examples/sound-folder`
runs as it is; the examples' test checks that sounds.bank is what the
folder compiles to."""
import math
import os
import struct
import subprocess
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE, LEVEL = 22050, 0.4
SOUNDS = {"coin": (880.0, 0.3), "hit": (220.0, 0.2)}


def write_sine(path, pitch, seconds):
    frames = b"".join(struct.pack("<h", round(32767 * LEVEL * math.sin(2 * math.pi * pitch * i / RATE)))
                      for i in range(int(RATE * seconds)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    for name, (pitch, seconds) in SOUNDS.items():
        write_sine(os.path.join(HERE, "sounds", name + ".wav"), pitch, seconds)
    subprocess.run([os.path.join(HERE, "../../scripts/make-bank.sh"), os.path.join(HERE, "sounds"),
                    os.path.join(HERE, "sounds.bank")], check=True)


if __name__ == "__main__":
    main()
