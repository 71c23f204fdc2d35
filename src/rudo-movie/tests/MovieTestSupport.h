// What the movie tests share: test movies made at run time by the kit's
// movie maker (into the test's working folder, the build tree), a plain
// file data source, and the picture's PSNR against the pattern the maker
// encoded (video-kit/tools/TestPattern.h).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "video-kit/VideoKit.h"
#include "video-kit/tests/KitTestSupport.h"
#include "video-kit/tools/TestPattern.h"

namespace movietest {

// Makes the movie `name` with the maker's arguments after the file name;
// the path, or "" when the maker failed. Test programs run side by side
// (one per test case): each writes a file of its own and renames it into
// place, so a reader never meets a half-written movie.
inline std::string MakeMovie(const std::string& name, const std::string& args) {
    const std::string path = "movie_test_" + name + ".ogv";
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    const std::string command = std::string(JB_MOVIE_MAKER) + " " + part + " " + args;
    if (std::system(command.c_str()) != 0 || std::rename(part.c_str(), path.c_str()) != 0) return std::string();
    return path;
}

using videokit_test::BytesSource;
using videokit_test::ReadFileBytes;

// PSNR (dB) of packed RGB rows (`stride` bytes each) against frame `frame`
// of the pattern.
inline double PatternPsnr(const uint8_t* rgb, int stride, int width, int height, int frame) {
    double sum = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t want[3];
            videokit_test::PatternPixel(frame, x, y, width, height, want);
            for (int c = 0; c < 3; ++c) {
                const double d = double(rgb[size_t(y) * stride + size_t(x) * 3 + c]) - want[c];
                sum += d * d;
            }
        }
    const double mse = sum / (double(width) * height * 3);
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The least PSNR a decoded frame must reach against its own pattern frame
// (the maker encodes at the highest quality; 4:2:0 chroma and the moving
// block's edges cost the most).
constexpr double kMinPsnr = 30.0;

}  // namespace movietest
