"""What examples/sound-folder plays and shows: the bank has an event for
each file of sounds/ (the log says both were found), and the game plays
coin.wav once, as make_sounds.py wrote it: an 880 Hz sine at 0.4 of full
scale lasting 0.3 s, on both channels at a gain of 1. The window is the
plain purple background. The run may end before the sound does, so at
least a tenth of a second of it must be heard, and no more than its 0.3 s."""
import numpy as np

W, H = 320, 240
PITCH, LEVEL, SECONDS = 880.0, 0.4, 0.3


def check_log(lines):
    assert "sound folder: coin true, hit true" in lines, "the bank lacks an event of the folder"


def check_sound(samples, rate):
    heard = np.nonzero(np.abs(samples).max(axis=1) > 0.01)[0]
    assert len(heard), "the sound is silent (%d frames)" % len(samples)
    tone = samples[heard[0]:heard[-1] + 1]
    seconds = len(tone) / rate
    assert 0.1 <= seconds <= SECONDS + 0.02, "the sound lasts %.3f s" % seconds
    assert np.allclose(tone[:, 0], tone[:, 1], atol=1e-4), "the channels differ"
    peak = np.abs(tone).max()
    assert abs(peak - LEVEL) < 0.03, "the peak is %.3f, not %.2f" % (peak, LEVEL)
    wave = tone[:, 0]
    spectrum = np.abs(np.fft.rfft(wave * np.hanning(len(wave)), 8 * len(wave)))
    pitch = np.argmax(spectrum) * rate / (8 * len(wave))
    assert abs(pitch - PITCH) < 3, "the pitch is %.1f Hz, not %.0f" % (pitch, PITCH)


def expect():
    frame = np.zeros((H, W, 3))
    frame[:] = (0.2, 0.1, 0.2)
    return frame
