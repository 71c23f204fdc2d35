#!/usr/bin/python3
"""Fixtures and independent answers for the audio tests.

    studio_oracle.py sounds DIR        writes the test sounds (WAV by numpy and
                                       the wave module, Ogg Vorbis by oggenc)
    studio_oracle.py guids N           N random GUIDs: raw record hex, then the
                                       text Python's uuid makes of it
    studio_oracle.py mix JOB.json      checks captured mixes against numpy

A mix job: {"cases": [{"name", "capture": raw float32 stereo file,
"frames": n, "sources": [{"wav": file, "offset": start frame in the
capture, "gain_left": g, "gain_right": g}], "tolerance": t}]}. The expected
mix is the sum of each source (its mono samples, or its channels) scaled by
its side gains, clipped to [-1, 1]. Prints one line per case, "ok NAME" or
"FAIL NAME max error E", and "rms NAME value" for every case.
"""
import json
import os
import subprocess
import sys
import uuid
import wave

import numpy as np

RATE = 48000


def write_wav(path, samples, rate=RATE):
    samples = np.asarray(samples, dtype=np.float64)
    channels = 1 if samples.ndim == 1 else samples.shape[1]
    pcm = np.clip(np.round(samples * 32767.0), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, 'rb') as w:
        channels = w.getnchannels()
        width = w.getsampwidth()
        data = w.readframes(w.getnframes())
    assert width == 2
    samples = np.frombuffer(data, dtype='<i2').astype(np.float64) / 32768.0
    return samples.reshape(-1, channels)


def sounds(folder):
    t = np.arange(RATE) / RATE
    write_wav(os.path.join(folder, 'tone_a.wav'), 0.6 * np.sin(2 * np.pi * 440 * t))
    write_wav(os.path.join(folder, 'tone_b.wav'), 0.7 * np.sin(2 * np.pi * 660 * t + 0.3))
    stereo = np.stack([0.5 * np.sin(2 * np.pi * 300 * t), 0.25 * np.sin(2 * np.pi * 500 * t)], axis=1)
    write_wav(os.path.join(folder, 'stereo.wav'), stereo)
    # A short click for the oneshot cases: 0.1 s of a 1 kHz tone.
    short = np.arange(RATE // 10) / RATE
    write_wav(os.path.join(folder, 'blip.wav'), 0.4 * np.sin(2 * np.pi * 1000 * short))
    subprocess.run(['oggenc', '-Q', '-q', '4', '-o', os.path.join(folder, 'tone_a.ogg'),
                    os.path.join(folder, 'tone_a.wav')], check=True)


def guids(n):
    rng = np.random.default_rng(43)
    for _ in range(n):
        raw = bytes(rng.integers(0, 256, 16, dtype=np.uint8))
        print(raw.hex(), '{%s}' % uuid.UUID(bytes_le=raw))


def mix(job_path):
    job = json.load(open(job_path))
    failed = False
    for case in job['cases']:
        frames = case['frames']
        got = np.fromfile(case['capture'], dtype='<f4').astype(np.float64)
        got = got[:frames * 2].reshape(-1, 2)
        want = np.zeros((frames, 2))
        for s in case['sources']:
            src = read_wav(s['wav'])
            start = s.get('offset', 0)
            n = min(frames - start, src.shape[0])
            if n <= 0:
                continue
            left = src[:n, 0]
            right = src[:n, 1] if src.shape[1] > 1 else src[:n, 0]
            if s.get('mono_sum') and src.shape[1] > 1:
                left = right = 0.5 * (src[:n, 0] + src[:n, 1])
            want[start:start + n, 0] += s['gain_left'] * left
            want[start:start + n, 1] += s['gain_right'] * right
        want = np.clip(want, -1.0, 1.0)
        error = float(np.max(np.abs(got - want))) if frames else 0.0
        rms = float(np.sqrt(np.mean(got ** 2))) if frames else 0.0
        print('rms %s %.9f' % (case['name'], rms))
        if got.shape != want.shape or error > case.get('tolerance', 1e-4):
            failed = True
            print('FAIL %s max error %g' % (case['name'], error))
        else:
            print('ok %s' % case['name'])
    return 1 if failed else 0


if __name__ == '__main__':
    if sys.argv[1] == 'sounds':
        sounds(sys.argv[2])
    elif sys.argv[1] == 'guids':
        guids(int(sys.argv[2]))
    elif sys.argv[1] == 'mix':
        sys.exit(mix(sys.argv[2]))
