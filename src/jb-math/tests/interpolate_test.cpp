// Ease curves: a table of every mode at the endpoints, the branch points and
// random times, checked against a separate Python implementation; plus the
// stated exact values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "JBOracleTable.h"
#include "jb-math/JBInterpolate.h"

using JBI = JBInterpolate;

TEST(JBInterpolate, StatedValues) {
    // Fifteen sixteenths and one sixteenth are exact in binary, so these values are compared for
    // equality, while 0.3025 and 1.0156 further down need a tolerance.
    EXPECT_EQ(JBI::Curve(0, 0.5f), 0.9375f);
    EXPECT_EQ(JBI::Curve(1, 0.5f), 0.0625f);
    EXPECT_EQ(JBI::Curve(12, 0.5f), 0.5f);
    // Mode 7 hands the time back unchanged outside 0 to 1 as well, so clamping the time first
    // would fail here.
    EXPECT_EQ(JBI::Curve(7, 1.5f), 1.5f);
    EXPECT_EQ(JBI::Curve(7, -3.25f), -3.25f);
    EXPECT_EQ(JBI::Curve(24, 1.0f), 1.0f);
    EXPECT_NEAR(JBI::Curve(24, 0.2f), 0.3025f, 1e-6);
    EXPECT_EQ(JBI::Curve(27, 0.0f), 0.0f);
    EXPECT_EQ(JBI::Curve(27, 1.0f), 1.0f);
    EXPECT_NEAR(JBI::Curve(27, 0.5f), 1.0156f, 1e-4);
    // This curve passes its end value before settling on it, so 1 is not an upper bound for a
    // curve's result.
    EXPECT_GT(JBI::Curve(27, 0.5f), 1.0f);
    // FLAT: 0 below 1, 1 from 1 up, and a NaN time counts as "not below".
    EXPECT_EQ(JBI::Curve(6, 0.999f), 0.0f);
    EXPECT_EQ(JBI::Curve(6, 1.0f), 1.0f);
    // Each ordered comparison with NaN is false. A test for t < 1 therefore falls through to 1,
    // while one written as t >= 1 would give 0.
    EXPECT_EQ(JBI::Curve(6, std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(JBInterpolate, ModesAboveRangeGiveZero) {
    // 33 is the first value past the modes, and the largest uint32_t would expose a conversion to
    // a signed index.
    for (uint32_t mode : {33u, 34u, 1000u, 0xffffffffu}) {
        for (float t : {0.0f, 0.5f, 1.0f, 2.0f}) {
            EXPECT_EQ(JBI::Curve(mode, t), 0.0f);
            // A curve of 0 leaves the blend at its first value, so the result stays 3 even at time
            // 2.
            EXPECT_EQ(JBI::Interpolate(mode, 3.0f, 9.0f, t), 3.0f);
        }
    }
}

TEST(JBInterpolate, FlatInterpolateSwitchesAtOne) {
    EXPECT_EQ(JBI::Interpolate(6, 2.0f, 5.0f, 0.999f), 2.0f);
    EXPECT_EQ(JBI::Interpolate(6, 2.0f, 5.0f, 1.0f), 5.0f);
    // A time far past the end gives the second value itself and does not extrapolate.
    EXPECT_EQ(JBI::Interpolate(6, 2.0f, 5.0f, 42.0f), 5.0f);
}

TEST(JBInterpolate, ReentrantModesEvaluateAtFourthPower) {
    // The first mode of each pair at t must equal the second at t to the fourth. The time
    // 0.84089642 becomes about 0.5 that way.
    const uint32_t pairs[][2] = {{5, 4}, {11, 10}, {13, 12}, {17, 16}};
    for (auto& p : pairs)
        for (float t : {0.0f, 0.3f, 0.7f, 0.84089642f, 0.9f, 1.0f}) {
            // The product is taken from left to right. Squaring twice could round differently in
            // the last bit, and the comparison below allows no difference.
            float t4 = t * t * t * t;
            EXPECT_EQ(JBI::Curve(p[0], t), JBI::Curve(p[1], t4)) << "mode " << p[0] << " t " << t;
        }
}

TEST(JBInterpolate, EveryModeRunsFromZeroToOne) {
    for (uint32_t mode = 0; mode < 33; ++mode) {
        // Mode 6 is a step, and its switch at 1 has checks of its own above.
        if (mode == 6) continue;
        EXPECT_NEAR(JBI::Curve(mode, 0.0f), 0.0f, 1e-6) << mode;
        EXPECT_NEAR(JBI::Curve(mode, 1.0f), 1.0f, 1e-6) << mode;
    }
}

TEST(JBInterpolate, ZeroWeightIsLinearForEveryMode) {
    for (uint32_t mode = 0; mode < 33; ++mode)
        for (float t : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f}) {
            // Weight 0 removes the curve, even the step of mode 6: at t = 0.25 the result is -2 +
            // 8 * 0.25 = 0.
            EXPECT_FLOAT_EQ(JBI::Interpolate(mode, -2.0f, 6.0f, t, 0.0f), -2.0f + 8.0f * t) << mode;
            // Weight 1 must match the call without a weight, up to the rounding of the blend.
            EXPECT_NEAR(JBI::Curve(mode, t, 1.0f), JBI::Curve(mode, t), 1e-6) << mode;
        }
}

TEST(JBInterpolateOracle, EveryModeAgainstSeparatePython) {
    JBTEST_REQUIRE_PYTHON("numpy");
    // Some entries are the floats nearest 4/11, 6/11, 8/11 and 10/11. Others are the direct
    // neighbours of 0.5 and the last float below 1, so that a branch is tried on both sides.
    std::vector<float> times = {0.0f,
                                1.0f,
                                0.5f,
                                0.25f,
                                0.75f,
                                0.1f,
                                0.9f,
                                0.36363637f,
                                0.72727275f,
                                0.90909094f,
                                0.49999997f,
                                0.50000006f,
                                0.54545456f,
                                -0.25f,
                                1.5f,
                                2.0f,
                                1e-7f,
                                0.99999994f,
                                std::numeric_limits<float>::quiet_NaN()};
    // The fixed seed makes a failing row come back on the next run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 24; ++i) times.push_back(unit(gen));

    JBOracleTable table;
    // The bound is inclusive so that 33 and 34, both out of range, reach the table too.
    for (uint32_t mode = 0; mode <= 34; ++mode) {
        // Inputs come first and the result last. The cast is needed because a braced list refuses
        // to turn an integer variable into a double.
        for (float t : times) table.Row("c", {(double)mode, t, JBI::Curve(mode, t)});
        for (int i = 0; i < 6; ++i) {
            // The weight runs from -0.5 to 1.5, so values outside 0 to 1 are covered as well.
            float t = unit(gen), w = unit(gen) * 2.0f - 0.5f, a = unit(gen) * 10 - 5, b = unit(gen) * 10 - 5;
            // The time is replaced after all four draws, so the random sequence stays the same.
            if (i == 0) t = 1.0f;
            table.Row("cw", {(double)mode, t, w, JBI::Curve(mode, t, w)});
            table.Row("i", {(double)mode, a, b, t, JBI::Interpolate(mode, a, b, t)});
            table.Row("iw", {(double)mode, a, b, t, w, JBI::Interpolate(mode, a, b, t, w)});
        }
    }
    table.Check("ease_oracle.py");
}
