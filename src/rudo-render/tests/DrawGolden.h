// Golden images of the drawing pixel tests: 64x64 PPM files (RGB, top row
// first) written by the scripts beside the tests, and the comparison: a frame
// matches when few pixels differ, with a tolerance that the same frame
// shifted by one pixel, either way on either axis, exceeds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "jb-gfx/JBGfx.h"

namespace drawgolden {

constexpr int kSize = 64;

// RGB, top row first.
using Rgb = std::vector<uint8_t>;

inline Rgb ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    Rgb rgb(size_t(kSize) * kSize * 3);
    if (magic != "P6" || w != kSize || h != kSize || max != 255) return Rgb();
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return in ? rgb : Rgb();
}

// Pixels of `a` that differ from `b` shifted by (dx, dy) by more than
// `threshold` in a channel; outside `b` reads black.
inline int Mismatches(const Rgb& a, const Rgb& b, int dx = 0, int dy = 0, int threshold = 64) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int sx = x - dx, sy = y - dy;
            const bool in = sx >= 0 && sy >= 0 && sx < kSize && sy < kSize;
            for (int c = 0; c < 3; ++c) {
                const int va = a[(size_t(y) * kSize + x) * 3 + c];
                const int vb = in ? b[(size_t(sy) * kSize + sx) * 3 + c] : 0;
                if (std::abs(va - vb) > threshold) {
                    ++n;
                    break;
                }
            }
        }
    return n;
}

inline int Lit(const Rgb& a, int threshold = 64) { return Mismatches(a, Rgb(a.size(), 0), 0, 0, threshold); }

inline void ExpectGolden(const Rgb& frame, const std::string& path, int threshold = 64) {
    const Rgb golden = ReadPpm(path);
    ASSERT_FALSE(golden.empty()) << path;
    const int tolerance = 2 + Lit(golden, threshold) * 3 / 100;
    EXPECT_LE(Mismatches(frame, golden, 0, 0, threshold), tolerance) << path;
    const int shifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const int* d : shifts)
        EXPECT_GT(Mismatches(frame, golden, d[0], d[1], threshold), tolerance)
            << path << " shifted " << d[0] << "," << d[1];
}

struct ReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

// The window's pixels (kSize square) as RGB, top row first; `topRowFirst`:
// the backend reads them so (the Direct3D 10 layer), else bottom row first.
inline Rgb ReadWindow(JBGfx* gfx, bool topRowFirst = false) {
    ReadBack* read = new ReadBack();
    read->Retain();
    gfx->ReadPixels(0, 0, kSize, kSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
    Rgb out(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize && !read->bytes.empty(); ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c)
                out[(size_t(y) * kSize + x) * 3 + c] =
                    read->bytes[(size_t(topRowFirst ? y : kSize - 1 - y) * kSize + x) * 4 + c];
    read->Release();
    return out;
}

}  // namespace drawgolden
