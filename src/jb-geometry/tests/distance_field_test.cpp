#include "jb-geometry/JBDistanceField.h"

#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Field {
    int w, h;
    std::vector<double> img, gx, gy, dist;
    std::vector<JBDistanceField::Offset> dx, dy;
    Field(int w_, int h_, double fill = 0.0)
        : w(w_),
          h(h_),
          img(size_t(w_) * h_, fill),
          gx(img.size(), 0.0),
          gy(img.size(), 0.0),
          dist(img.size(), -7.0),
          dx(img.size(), 99),
          dy(img.size(), 99) {}
    double& at(int x, int y) { return img[size_t(y) * w + x]; }
    double d(int x, int y) const { return dist[size_t(y) * w + x]; }
    void Run() {
        JBDistanceField::ComputeGradient(img.data(), w, h, gx.data(), gy.data());
        EXPECT_EQ(
            h, JBDistanceField::Transform(img.data(), gx.data(), gy.data(), w, h, dx.data(), dy.data(), dist.data()));
    }
};

}  // namespace

TEST(DistanceField, EdgeDistanceTable) {
    struct Case {
        double gx, gy, a, want;
    } cases[] = {
        {1, 0, 0.5, 0.0},    // half-covered pixel with an axis gradient
        {0, 1, 0.25, 0.25},  // axis-aligned: 0.5 - a
        {0, 1, 0.75, -0.25},
        {1, 0, 1.0, -0.5},
        {1, 1, 0.5, 0.0},  // diagonal edge through the centre
        {3, 3, 0.5, 0.0},  // gradient need not be normalised
        // Diagonal gradient, a corner piece: 0.5*(g1+g2) - sqrt(2 g1 g2 a).
        {1, 1, 0.125, 0.5 * std::sqrt(2.0) - std::sqrt(0.125)},
        {-1, 1, 0.875, -0.5 * std::sqrt(2.0) + std::sqrt(0.125)},
        // Steep gradient (g1 = 2/sqrt5, g2 = 1/sqrt5, a1 = 0.25): middle band.
        {2, 1, 0.4, 0.1 * 2 / std::sqrt(5.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(JBDistanceField::EdgeDistance(c.gx, c.gy, c.a), c.want, 1e-12)
            << c.gx << "," << c.gy << " a=" << c.a;
}

TEST(DistanceField, UniformImages) {
    Field in(7, 5, 1.0);
    in.Run();
    for (double v : in.dist) EXPECT_EQ(v, 0.0);
    Field out(7, 5, 0.0);
    out.Run();
    for (double v : out.dist) EXPECT_EQ(v, JBDistanceField::kFar);
    Field neg(4, 4, -2.0);
    neg.Run();
    for (double v : neg.dist) EXPECT_EQ(v, JBDistanceField::kFar);
}

TEST(DistanceField, HalfCoveredPixelAndItsNeighbour) {
    Field f(3, 3);
    f.at(1, 1) = 0.5;
    // Gradient given directly rather than estimated.
    f.gx[4] = 1.0;
    f.gy[4] = 0.0;
    JBDistanceField::Transform(f.img.data(), f.gx.data(), f.gy.data(), 3, 3, f.dx.data(), f.dy.data(), f.dist.data());
    EXPECT_EQ(f.d(1, 1), 0.0);
    EXPECT_NEAR(f.d(2, 1), 1.0, 1e-12);
    EXPECT_EQ(f.dx[5], 1);
    EXPECT_EQ(f.dy[5], 0);
}

TEST(DistanceField, HorizontalEdgeGradientAndDistances) {
    const int w = 9, h = 12, edge = 4;
    Field f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.at(x, y) = y < edge ? 1.0 : (y == edge ? 0.5 : 0.0);
    f.Run();
    for (int x = 1; x < w - 1; ++x) {
        EXPECT_EQ(f.gx[size_t(edge) * w + x], 0.0);
        EXPECT_NEAR(std::fabs(f.gy[size_t(edge) * w + x]), 1.0, 1e-12);
    }
    // Rows below the edge lie whole pixels from it (interior columns).
    for (int y = edge + 1; y < h; ++y)
        for (int x = 1; x < w - 1; ++x) EXPECT_NEAR(f.d(x, y), double(y - edge), 1e-9) << x << "," << y;
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(f.d(x, y), 0.0);
}

// An offset beyond 16 bits must still address the right pixel.
TEST(DistanceField, OffsetsBeyondSixteenBits) {
    const int w = 33000, h = 2;
    Field f(w, h);
    f.at(0, 0) = 1.0;
    f.at(0, 1) = 1.0;
    f.Run();
    EXPECT_NEAR(f.d(w - 1, 0), double(w - 1) - 0.5, 1e-6);
    EXPECT_NEAR(f.d(w - 1, 1), double(w - 1) - 0.5, 1e-6);
    EXPECT_EQ(f.dx[size_t(w) - 1], w - 1);
}

TEST(DistanceField, SingleColumnImage) {
    Field f(1, 6);
    f.at(0, 0) = 1.0;
    f.Run();
    for (int y = 1; y < 6; ++y) EXPECT_NEAR(f.d(0, y), y - 0.5, 1e-12);
}

// Binary shapes against scipy's exact Euclidean transform. For a binary shape
// the edge term puts the edge between pixel centres: the distance along an
// offset q is |q| - 0.5 (|qx| + |qy|) / |q|, which lies between |q| - 0.7072
// and |q| - 0.5. So, with e the exact distance to the nearest shape pixel
// centre, the transform must give e - 0.7072 <= d <= e - 0.5 + tolerance,
// where the tolerance (0.02 px) covers the sweep picking a near-nearest pixel.
TEST(DistanceField, BinaryShapesAgainstScipy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir tmp;
    std::mt19937 rng(1234);
    const int w = 64, h = 48;
    for (int shape = 0; shape < 4; ++shape) {
        Field f(w, h);
        std::vector<uint8_t> mask(size_t(w) * h, 0);
        std::uniform_real_distribution<double> ux(0, w), uy(0, h), ur(2, 9);
        // A few discs and rectangles, and a single pixel.
        for (int i = 0; i < 3 + shape; ++i) {
            const double cx = ux(rng), cy = uy(rng), r = ur(rng);
            const bool disc = (i + shape) % 2 == 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double ddx = x - cx, ddy = y - cy;
                    const bool inside =
                        disc ? ddx * ddx + ddy * ddy <= r * r : std::fabs(ddx) <= r && std::fabs(ddy) <= r * 0.5;
                    if (inside) mask[size_t(y) * w + x] = 1;
                }
        }
        if (shape == 3) {
            std::fill(mask.begin(), mask.end(), 0);
            mask[size_t(20) * w + 30] = 1;
        }
        for (size_t k = 0; k < mask.size(); ++k) f.img[k] = mask[k];
        f.Run();

        ASSERT_TRUE(jbtest::WriteFileBytes(tmp.file("m.bin"), mask));
        ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_edt.py",
                                       {tmp.file("m.bin"), std::to_string(w), std::to_string(h), tmp.file("d.bin")}));
        std::vector<uint8_t> raw = jbtest::ReadFileBytes(tmp.file("d.bin"));
        ASSERT_EQ(raw.size(), mask.size() * sizeof(double));
        std::vector<double> exact(mask.size());
        std::memcpy(exact.data(), raw.data(), raw.size());

        double worst = 0;
        for (size_t k = 0; k < mask.size(); ++k) {
            if (mask[k]) {
                EXPECT_EQ(f.dist[k], 0.0);
                continue;
            }
            EXPECT_GE(f.dist[k], exact[k] - 0.7072) << "shape " << shape << " pixel " << k;
            EXPECT_LE(f.dist[k], exact[k] - 0.5 + 0.02) << "shape " << shape << " pixel " << k;
            worst = std::max(worst, f.dist[k] - (exact[k] - 0.5));
        }
        RecordProperty("worst_excess_" + std::to_string(shape), std::to_string(worst));
    }
}

// An anti-aliased disc: coverage by supersampling, distance checked against
// the analytic distance to the circle, |p - c| - R, outside the disc.
TEST(DistanceField, AntiAliasedDiscAgainstAnalyticDistance) {
    const int w = 48, h = 48;
    const double cx = 23.3, cy = 24.6, R = 9.7;
    Field f(w, h);
    const int ss = 16;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const double px = x - 0.5 + (i + 0.5) / ss, py = y - 0.5 + (j + 0.5) / ss;
                    if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= R * R) ++hits;
                }
            f.at(x, y) = double(hits) / (ss * ss);
        }
    f.Run();
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double a = f.img[size_t(y) * w + x];
            if (a > 0) continue;  // only wholly outside pixels
            const double exact = std::hypot(x - cx, y - cy) - R;
            worst = std::max(worst, std::fabs(f.d(x, y) - exact));
        }
    RecordProperty("worst", std::to_string(worst));
    EXPECT_LT(worst, 0.2);
}
