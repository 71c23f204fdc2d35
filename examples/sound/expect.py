"""What examples/sound plays and shows: the tone make_sound.py writes, a
440 Hz sine at half of full scale lasting half a second, played once at a
gain of 1 on both channels (a mono sound is played as it is on both sides);
the window is the plain green background. The run may end before the tone
does (the test stops the game after a fixed number of steps), so at least a
tenth of a second of it must be heard, and no more than its half second."""
import numpy as np

W, H = 320, 240
PITCH, LEVEL, SECONDS = 440.0, 0.5, 0.5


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
    frame[:] = (0.1, 0.2, 0.1)
    return frame
