// What the image does for its script face without Lua: a new blank image
// (or, beyond what an image may hold, a refusal that leaves the image as it
// was), a scaled copy, and the Gaussian kernel's taps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-math/JBColor.h"
#include "rudo-image/RUDOImage.h"

TEST(ImageOps, InitTrueColorRefusesBeforeAnythingChanges) {
    const struct {
        uint32_t width, height, format;
        bool done;
    } cases[] = {
        {16, 8, JBColorFormat::RGBA_8888, true},
        {1, 1, JBColorFormat::A_8, true},
        {RUDOImage::kMaxSide, 1, JBColorFormat::RGBA_8888, true},
        {RUDOImage::kMaxSide + 1, 1, JBColorFormat::RGBA_8888, false},                // one side too long
        {RUDOImage::kMaxSide, RUDOImage::kMaxSide, JBColorFormat::RGBA_8888, false},  // 4 GiB of pixels
    };
    for (const auto& c : cases) {
        JBStrongPtr<RUDOImage> image(new RUDOImage());
        ASSERT_TRUE(image->Init(3, 2, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR));
        EXPECT_EQ(image->InitTrueColor(c.width, c.height, c.format), c.done) << c.width << " x " << c.height;
        EXPECT_EQ(image->GetWidth(), c.done ? c.width : 3u) << c.width << " x " << c.height;
        EXPECT_EQ(image->GetHeight(), c.done ? c.height : 2u) << c.width << " x " << c.height;
        EXPECT_EQ(image->GetColorFormat(), c.done ? c.format : uint32_t(JBColorFormat::RGBA_8888));
        EXPECT_EQ(image->GetPixelFormat(), uint32_t(RUDOImage::PIXEL_FMT_TRUECOLOR));
    }
}

// A 2 x 2 image scaled to 4 x 3 with the nearest filter: each source pixel
// covers the destination pixels whose centres fall in it; the copy has the
// source's formats and the source is unchanged.
TEST(ImageOps, ResizedCopyScalesInTheSourcesFormats) {
    JBStrongPtr<RUDOImage> src(new RUDOImage());
    ASSERT_TRUE(src->Init(2, 2, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR));
    const uint32_t px[2][2] = {{0xFF0000FFu, 0xFF00FF00u}, {0xFFFF0000u, 0xFFFFFFFFu}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) src->SetColor(x, y, px[y][x]);
    JBStrongPtr<RUDOImage> big(src->ResizedCopy(4, 3, RUDOImage::FILTER_NEAREST));
    ASSERT_EQ(big->GetWidth(), 4u);
    ASSERT_EQ(big->GetHeight(), 3u);
    EXPECT_EQ(big->GetColorFormat(), src->GetColorFormat());
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Destination centre (x + 0.5) / 4 * 2, (y + 0.5) / 3 * 2.
            const uint32_t sx = uint32_t((x + 0.5) * 2 / 4), sy = uint32_t((y + 0.5) * 2 / 3);
            EXPECT_EQ(big->GetColor(x, y), px[sy][sx]) << x << ", " << y;
        }
    EXPECT_EQ(src->GetWidth(), 2u);
}

// 2 * ceil(radius) + 1 taps of exp(-(i - radius)^2 / (2 sigma^2)),
// normalised to a sum of 1; no taps for a radius not above 0 or past the
// limit.
TEST(ImageOps, GaussianKernelTaps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float radius, sigma;
        size_t taps;
    } cases[] = {
        {2, 1, 5}, {1, 0.5f, 3}, {3, 1, 7},   {RUDOImage::kMaxKernelRadius, 100, 8193},
        {0, 1, 0}, {-1, 1, 0},   {nan, 1, 0}, {RUDOImage::kMaxKernelRadius * 1.001f, 1, 0},
    };
    for (const auto& c : cases) {
        const std::vector<float> k = RUDOImage::GaussianKernel(c.radius, c.sigma);
        ASSERT_EQ(k.size(), c.taps) << c.radius;
        if (k.empty() || c.taps > 100) continue;
        double sum = 0;
        std::vector<double> want(k.size());
        for (size_t i = 0; i < k.size(); ++i) {
            const double x = double(i) - c.radius;
            want[i] = std::exp(-x * x / (2.0 * c.sigma * c.sigma));
            sum += want[i];
        }
        for (size_t i = 0; i < k.size(); ++i) EXPECT_NEAR(k[i], want[i] / sum, 1e-6) << c.radius << " tap " << i;
    }
}
