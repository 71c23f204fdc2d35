// Simplex noise: values against a Python port written separately (it sums
// every lattice vertex in a box around the point instead of choosing the
// vertices), seeds and the script face.
#include <random>
#include <sstream>

#include "DataUtilTestSupport.h"

namespace {

// A point in two to four dimensions. Only the first dims entries of c count; the same list of
// points goes to the Python port through PortValues and to the C++ class through Eval.
struct NoisePoint {
    int dims;
    double c[4];
};

// Flattens the points into arguments, each led by its number of coordinates so the reader knows
// where it ends: {2, {0.5, 0.5}} becomes 2, 0.5, 0.5. The values come back in the order of the
// points.
std::vector<double> PortValues(uint64_t seed, const std::vector<NoisePoint>& points) {
    std::vector<std::string> args = {std::to_string(seed)};
    for (const NoisePoint& p : points) {
        args.push_back(std::to_string(p.dims));
        for (int i = 0; i < p.dims; ++i) {
            char b[40];
            // Seventeen significant digits bring a double back exactly, so both sides work on the
            // same point and not on a rounded neighbour.
            std::snprintf(b, sizeof b, "%.17g", p.c[i]);
            args.push_back(b);
        }
    }
    std::string out;
    EXPECT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/noise_oracle.py", args, &out), 0);
    std::vector<double> values;
    std::istringstream in(out);
    // Reading ends at the first word that is not a number, so a broken output shows up as a short
    // list, which the caller checks.
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// Any dims other than 2 or 3 is taken as 4; the points built in this test stay within 2 to 4.
double Eval(const JBSimplexNoise& n, const NoisePoint& p) {
    if (p.dims == 2) return n.Noise2(p.c[0], p.c[1]);
    if (p.dims == 3) return n.Noise3(p.c[0], p.c[1], p.c[2]);
    return n.Noise4(p.c[0], p.c[1], p.c[2], p.c[3]);
}

TEST(SimplexNoise, ValuesMatchTheIndependentPort) {
    JBTEST_REQUIRE_PYTHON("itertools");
    std::vector<NoisePoint> points = {
        {2, {0.5, 0.5}},
        {3, {1.5, -2.25, 3.0}},
        {4, {0.1, 0.2, 0.3, 0.4}},
        {2, {0, 0}},
        {3, {0, 0, 0}},
        {4, {0, 0, 0, 0}},
        {2, {-7.25, 3.125}},
        {3, {100.5, -0.75, 12.0}},
        {4, {-3.5, 8.25, -1.125, 40.0}},
    };
    // The fixed seed repeats the points from run to run. With 60 for each of three dimensions and
    // the nine written out above, there are 189.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    for (int dims = 2; dims <= 4; ++dims)
        for (int i = 0; i < 60; ++i) {
            NoisePoint p{dims, {0, 0, 0, 0}};
            for (int k = 0; k < dims; ++k) p.c[k] = coordinate(rng);
            points.push_back(p);
        }
    // The last seed lies between 2^31 and 2^32, so it would turn negative if it passed through a
    // signed 32-bit number.
    for (uint64_t seed : {0ull, 1ull, 4242424242ull}) {
        const std::vector<double> want = PortValues(seed, points);
        ASSERT_EQ(want.size(), points.size());
        JBSimplexNoise* n = nullptr;
        // Create hands the object back through the pointer and reports success as 0. The assertion
        // keeps a null pointer from being used, and each object is given back with Destroy.
        ASSERT_EQ(JBSimplexNoise::Create(seed, &n), 0);
        int nonzero = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const double got = Eval(*n, points[i]);
            // The port adds up its terms over other vertices and in another order, so the last
            // digits may differ; hence a tolerance instead of equality.
            EXPECT_NEAR(got, want[i], 1e-12) << "seed " << seed << " point " << i << " (" << points[i].dims << "D)";
            EXPECT_LE(std::fabs(got), 1.0);
            // Counts the points with a value other than zero. More than 150 of the 189 must have
            // one, otherwise two sides that both returned zero throughout would agree and pass.
            nonzero += got != 0;
        }
        EXPECT_GT(nonzero, 150);
        JBSimplexNoise::Destroy(n);
    }
}

TEST(SimplexNoise, ChangesContinuously) {
    JBSimplexNoise* n = nullptr;
    ASSERT_EQ(JBSimplexNoise::Create(7, &n), 0);
    double worst = 0;
    for (int i = 0; i < 20000; ++i) {
        // The four coordinates move at different speeds, x from -5 to nearly 5 and w from 1 to
        // about -7, so the path crosses many cells at changing angles.
        const double x = -5 + i * 0.0005, y = 2.5 - i * 0.0003, z = i * 0.0002, w = 1 - i * 0.0004;
        const double h = 1e-6;
        worst = std::max(worst, std::fabs(n->Noise2(x + h, y) - n->Noise2(x, y)));
        worst = std::max(worst, std::fabs(n->Noise3(x + h, y, z) - n->Noise3(x, y, z)));
        worst = std::max(worst, std::fabs(n->Noise4(x, y, z, w + h) - n->Noise4(x, y, z, w)));
    }
    // A step of 1e-6 may change the value by less than 1e-4, which allows a slope of up to 100. A
    // jump at the border between two simplices would not shrink with the step and would stand out.
    EXPECT_LT(worst, 1e-4);
    JBSimplexNoise::Destroy(n);
}

class NoiseScriptTest : public DataUtilTest {};

TEST_F(NoiseScriptTest, SeedsAndDefaults) {
    // a keeps the seed it was created with, which must act like seed 0. 4294967296 is 2^32, so
    // only its low 32 bits, all zero, may count, and c must then match a. Seed 77 must change the
    // values, and do so alike in two objects.
    EXPECT_EQ(String(R"(
local N = RUDOSimplexNoise
local a, b, c = N.new(), N.new(), N.new()
b:seed(0)
local same = a:noise2(0.5, 0.5) == b:noise2(0.5, 0.5) and a:noise3(1.5, -2.25, 3) == b:noise3(1.5, -2.25, 3)
  and a:noise4(0.1, 0.2, 0.3, 0.4) == b:noise4(0.1, 0.2, 0.3, 0.4)
c:seed(4294967296)
local wraps = c:noise3(1.5, -2.25, 3) == a:noise3(1.5, -2.25, 3)
c:seed(77)
local differs = c:noise3(1.5, -2.25, 3) ~= a:noise3(1.5, -2.25, 3)
local d = N.new(); d:seed(77)
local alike = d:noise4(1, 2, 3, 4) == c:noise4(1, 2, 3, 4)
return tostring(same) .. " " .. tostring(wraps) .. " " .. tostring(differs) .. " " .. tostring(alike) .. " "
  .. string.format("%.17g", a:noise2(0.5, 0.5)))"),
              [] {
                  // The expected text is worked out by the C++ class with seed 0. As both sides
                  // print 17 digits, the script must return the very same double.
                  JBSimplexNoise* n = nullptr;
                  JBSimplexNoise::Create(0, &n);
                  char b[64];
                  std::snprintf(b, sizeof b, "true true true true %.17g", n->Noise2(0.5, 0.5));
                  JBSimplexNoise::Destroy(n);
                  return std::string(b);
              }());
}

}  // namespace
