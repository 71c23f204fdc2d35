#!/usr/bin/python3
"""Writes the seed corpus of the bank reader's fuzz target into corpus/bank/
beside this script: banks made by the layer's bank writer through the fuzz
program itself (a bank with a bus, a VCA, a global parameter and an event
with a parameter and a user property), and the same bank with each of these
sounds:

  wav             16-bit mono WAV (Python's wave module)
  wav-u8          8-bit stereo, wav-s24 24-bit, wav-s32 32-bit PCM
  wav-float       32-bit float samples (format 3, written here with struct)
  wav-extensible  the extensible format whose sub-format says PCM
  ogg             Ogg Vorbis from oggenc
  ogg-3ch         three channels, which the decoder refuses
  ogg-damaged     a longer sound whose last page is numbered as if the one
                  before it were lost: a hole in the stream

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


def tone(frames, channels, scale):
    """Samples of a tone, channel after channel in each frame, in -scale..scale."""
    return [int(scale * math.sin((i + c * 7) / 5)) for i in range(frames) for c in range(channels)]


def write_wav(path, channels, width, samples, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        if width == 1:
            w.writeframes(bytes(s + 128 for s in samples))
        elif width == 3:
            w.writeframes(b"".join(struct.pack("<i", s)[:3] for s in samples))
        else:
            w.writeframes(struct.pack("<%d%s" % (len(samples), "h" if width == 2 else "i"), *samples))


def riff(fmt, data):
    """A WAV file of a given fmt chunk body and sample bytes."""
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def ogg_crc(page):
    """The check sum of an Ogg page (its own field 0): CRC-32, polynomial 0x04C11DB7, not reflected."""
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = (crc << 1 ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def oggenc(wav, ogg):
    # A fixed stream serial number keeps the file the same from run to run.
    subprocess.run(["oggenc", "-Q", "-q", "0", "-s", "1", "-o", ogg, wav], check=True)


with tempfile.TemporaryDirectory() as tmp:
    sounds = os.path.join(tmp, "sounds")
    os.makedirs(sounds)
    wav = os.path.join(sounds, "wav")
    write_wav(wav, 1, 2, [int(8000 * math.sin(i / 5)) for i in range(200)])
    write_wav(os.path.join(sounds, "wav-u8"), 2, 1, tone(100, 2, 100))
    write_wav(os.path.join(sounds, "wav-s24"), 1, 3, tone(100, 1, 1 << 22))
    write_wav(os.path.join(sounds, "wav-s32"), 2, 4, tone(60, 2, 1 << 30))
    floats = struct.pack("<120f", *(math.sin(i / 5) for i in range(120)))
    with open(os.path.join(sounds, "wav-float"), "wb") as f:
        f.write(riff(struct.pack("<HHIIHH", 3, 1, 8000, 32000, 4, 32), floats))
    # Extensible: cbSize 22, valid bits, channel mask, then the sub-format's GUID (PCM).
    pcm_guid = struct.pack("<IHH", 1, 0x0000, 0x0010) + bytes([0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    extensible = struct.pack("<HHIIHHHHI", 0xFFFE, 1, 8000, 16000, 2, 16, 22, 16, 4) + pcm_guid
    with open(os.path.join(sounds, "wav-extensible"), "wb") as f:
        f.write(riff(extensible, struct.pack("<100h", *tone(100, 1, 8000))))
    oggenc(wav, os.path.join(sounds, "ogg"))
    three = os.path.join(tmp, "three.wav")
    write_wav(three, 3, 2, tone(200, 3, 8000))
    oggenc(three, os.path.join(sounds, "ogg-3ch"))
    # Noise encodes to two audio pages; the last one's sequence number is
    # moved on by one (its check sum written again), so a page seems lost.
    long_wav = os.path.join(tmp, "long.wav")
    write_wav(long_wav, 1, 2, [((i * 7919) % 65536) - 32768 for i in range(24000)])
    damaged = os.path.join(tmp, "damaged.ogg")
    oggenc(long_wav, damaged)
    with open(damaged, "rb") as f:
        ogg = bytearray(f.read())
    last = ogg.rfind(b"OggS")
    struct.pack_into("<I", ogg, last + 18, struct.unpack_from("<I", ogg, last + 18)[0] + 1)
    struct.pack_into("<I", ogg, last + 22, 0)
    struct.pack_into("<I", ogg, last + 22, ogg_crc(ogg[last:]))
    with open(os.path.join(sounds, "ogg-damaged"), "wb") as f:
        f.write(ogg)
    seeds = os.path.join(tmp, "seeds")
    os.makedirs(seeds)
    subprocess.run([sys.argv[1]], env=dict(os.environ, JB_FUZZ_WRITE_SEEDS=seeds), check=True)
    for name in os.listdir(seeds):
        os.replace(os.path.join(seeds, name), os.path.join(out, name))
