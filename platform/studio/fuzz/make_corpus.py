#!/usr/bin/python3
"""Writes the seed corpus of the bank reader's fuzz target into corpus/bank/
beside this script: banks made by the layer's bank writer through the fuzz
program itself (a bank with a bus, a VCA, a global parameter and an event
with a parameter and a user property; the same with a short WAV sound
written by Python's wave module, and with an Ogg Vorbis sound from oggenc):

  make_corpus.py PATH/TO/jb-platform-studio_fuzz_bank

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "bank")
os.makedirs(out, exist_ok=True)
with tempfile.TemporaryDirectory() as tmp:
    wav = os.path.join(tmp, "sound.wav")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 5))) for i in range(200)))
    subprocess.run(["oggenc", "-Q", "-q", "0", "-o", os.path.join(tmp, "sound.ogg"), wav], check=True)
    seeds = os.path.join(tmp, "seeds")
    os.makedirs(seeds)
    subprocess.run([sys.argv[1]], env=dict(os.environ, JB_FUZZ_WRITE_SEEDS=seeds), check=True)
    for name in os.listdir(seeds):
        os.replace(os.path.join(seeds, name), os.path.join(out, name))
