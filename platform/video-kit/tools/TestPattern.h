// The picture and sound of the test movies: what the movie maker encodes
// and what tests compare decoded frames and samples with. Smooth gradients
// the codec keeps well, a blue level that names the frame, and a block that
// moves a few pixels a frame.
#pragma once

#include <cmath>
#include <cstdint>

namespace videokit_test {

inline int PatternBlue(int frame) { return 30 + (frame * 23) % 190; }

// The RGB of pixel (x, y) of frame `frame` of a width x height movie.
inline void PatternPixel(int frame, int x, int y, int width, int height, uint8_t rgb[3]) {
    const int bs = width / 4 > 8 ? width / 4 : 8;
    const int span = width - bs > 1 ? width - bs : 1;
    const int bx = (frame * 7) % span, by = height / 3;
    const bool block = x >= bx && x < bx + bs && y >= by && y < by + bs;
    const int r = 40 + 170 * x / (width > 1 ? width - 1 : 1);
    const int g = 40 + 170 * y / (height > 1 ? height - 1 : 1);
    rgb[0] = uint8_t(block ? 250 - r : r);
    rgb[1] = uint8_t(block ? 250 - g : g);
    rgb[2] = uint8_t(PatternBlue(frame));
}

constexpr int kAudioRate = 44100;
constexpr double kAudioTone = 440.0;

inline float PatternSample(int64_t n) {
    return float(0.5 * std::sin(2.0 * 3.14159265358979323846 * kAudioTone * double(n) / kAudioRate));
}

}  // namespace videokit_test
