"""Expected output of the Fourier transform object, from numpy and scipy.

  fft_oracle.py cases FILE    FILE: one case a line,
                              INPUT N COMPLEX INVERSE OUTPUT BANDS RATE WINDOW PARAM
                              prints each case's values, one a line, then "--"
  fft_oracle.py windows FILE  FILE: one "KIND N PARAM" a line; prints the
                              window's N values on one line each

INPUT holds float32 samples (pairs when COMPLEX is 1). Prints one output
value per line. The window formulas are numpy's and scipy's where theirs are
the same function (Hann, Hamming, Blackman, Bartlett-Hann, Gauss, Lanczos);
the rest are written from their definitions.
"""
import sys

import numpy as np
from scipy.signal import windows

f32 = np.float32


def window(kind, N, a):
    n = np.arange(N, dtype=np.float64)
    M = N - 1
    if kind == 0:
        return 1 - np.abs((n - (N - 2) / 2) / ((N + a) / 2))
    if kind == 1:
        return windows.barthann(N, sym=True)
    if kind == 2:
        if abs(a - 0.16) < 1e-7:
            return np.blackman(N)
        return (1 - a) / 2 - 0.5 * np.cos(2 * np.pi * n / M) + (a / 2) * np.cos(4 * np.pi * n / M)
    if kind == 3:
        return np.cos(np.pi * n / M - np.pi / 2)
    if kind == 4:
        return windows.gaussian(N, std=a * M / 2, sym=True)
    if kind == 5:
        return np.hamming(N)
    if kind == 6:
        return np.hanning(N)
    if kind == 7:
        return windows.lanczos(N, sym=True)
    if kind == 9:
        return 1 - ((n - M / 2) / (M / 2)) ** 2
    return np.ones(N)


def octave_count(rate, size, min_width):
    octaves = 1
    f = f32(rate) * f32(0.5) * f32(0.5)
    g = max(f32(f32(rate) / f32(size)), f32(min_width))
    while g > 0 and f >= g:
        f = f32(f * f32(0.5))
        octaves += 1
    return octaves


def bin_for(freq, N, rate):
    h = f32(f32(f32(f32(2) / f32(N)) * f32(f32(rate) * f32(0.5))) * f32(0.5))
    S = f32(rate // 2)
    if freq < h:
        return 0
    if freq > f32(S - h):
        return N // 2
    return int(np.floor(f32(f32(f32(freq) / f32(rate)) * f32(N)) + f32(0.5)))


def case(args):
    path = args[0]
    N, cplx, inverse, out, bands, rate, wkind = (int(v) for v in args[1:8])
    param = float(args[8])
    data = np.fromfile(path, dtype=np.float32).astype(np.float64)
    if not inverse:
        kind = 'complex' if cplx else 'real'
    else:
        kind = 'complex_inverse' if out in (0, 2) else 'real_inverse'
    count = min(N // 2 + 2, N) if kind == 'real_inverse' else N
    if cplx:
        re, im = data[0:2 * count:2], data[1:2 * count:2]
    else:
        re, im = data[:count], np.zeros(count)
    w = window(wkind, N, param)[:count]
    z = w * re + 1j * (w * im)
    if kind == 'complex':
        spec = np.fft.fft(z, N)
        values = spec
    elif kind == 'complex_inverse':
        values = N * np.fft.ifft(z, N)
    elif kind == 'real':
        bins = np.fft.rfft(np.real(z), N)
        half = N // 2
        values = np.array([bins[i] if i < half else bins[half - (i % half)] for i in range(N)])
    else:
        values = N * np.fft.irfft(z[:N // 2 + 1], N) + 0j
    amp = np.abs(np.real(values)) if kind == 'real_inverse' else np.abs(values)
    lines = []
    if out == 0:
        for v in values:
            lines += [v.real, v.imag]
    elif out == 1:
        lines = list(values.real)
    elif out == 2:
        lines = list(values.imag)
    elif out == 3:
        lines = list(amp)
    elif out == 4:
        k = N // bands if bands else 0
        for j in range(bands):
            lines.append(amp[j * k:j * k + k].mean() if k else 0.0)
    else:
        O = octave_count(rate, N, 0)
        P = bands if bands else 1
        nyq = f32(rate // 2)
        for o in range(O):
            lo = f32(0) if o == 0 else f32(float(nyq) / 2.0 ** (O - o))
            hi = f32(float(nyq) / 2.0 ** (O - o - 1))
            width = f32(f32(hi - lo) / f32(P))
            for b in range(P):
                first = bin_for(lo, N, rate)
                lo = f32(lo + width)
                last = bin_for(lo, N, rate)
                lines.append(amp[first:last + 1].mean() if last >= first else 0.0)
    for v in lines:
        print(repr(float(v)))
    print('--')


for line in open(sys.argv[2]).read().splitlines():
    args = line.split()
    if sys.argv[1] == 'windows':
        print(' '.join(repr(float(v)) for v in window(int(args[0]), int(args[1]), float(args[2]))))
    else:
        case(args)
