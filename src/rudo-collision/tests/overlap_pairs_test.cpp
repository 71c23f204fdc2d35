// The overlap test of every pairing of primitive kinds (box, quad, rect),
// under random matrices, against shapely's polygon predicates
// (tests/overlap_oracle.py); and the fixed cases of the quad pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "testing/JBTestSupport.h"
#include "rudo-collision/RUDOCollisionPrimVisitor.h"
#include "rudo-collision/RUDOCollisionShape.h"

namespace {

// Counts the OnOverlap calls and keeps the bounds of the last one. Nothing resets them, so each
// visit needs a probe of its own; a pair reported twice then shows as 2.
class OverlapProbe : public RUDOOverlap {
public:
    void OnOverlap(const JBBounds& b) override {
        ++reports;
        bounds = b;
    }
    int reports = 0;
    JBBounds bounds;
};

// Scales, then rotates, then moves. The matrix is stored column by column, three numbers a column:
// m[0], m[1] is where the x axis goes, m[3], m[4] the y axis, m[9], m[10] the translation. With a
// quarter turn and sx = 2, (1, 0) lands on (0, 2) plus (tx, ty). Z keeps its identity values.
JBMetaAffine3D<float> PairMatrix(float angle, float sx, float sy, float tx, float ty) {
    JBMetaAffine3D<float> m;
    m.Ident();
    float c = std::cos(angle), s = std::sin(angle);
    m.m[0] = c * sx;
    m.m[1] = s * sx;
    m.m[3] = -s * sy;
    m.m[4] = c * sy;
    m.m[9] = tx;
    m.m[10] = ty;
    return m;
}

// A convex counter-clockwise quad: a rotated rectangle with a sheared side.
JBQuad PairQuad(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), size(0.2f, 1.5f);
    // w and h are half extents. k shifts both upper corners by the same amount, so opposite sides
    // stay parallel and the quad is convex whatever k is.
    float w = size(rng), h = size(rng), a = u(rng) * 3.1416f, cx = u(rng), cy = u(rng), k = u(rng) * 0.3f;
    JBMetaVec2D<float> local[4] = {{-w, -h}, {w, -h}, {w + k, h}, {-w + k, h}};
    JBQuad q;
    float c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i)
        q.mV[i].Init(cx + c * local[i].x - s * local[i].y, cy + s * local[i].x + c * local[i].y);
    return q;
}

std::string PairKindName(uint32_t kind) {
    return kind == RUDOCollisionPrim::BOX ? "box" : kind == RUDOCollisionPrim::QUAD ? "quad" : "rect";
}

// Draws a primitive and writes the same numbers to the file, so the oracle judges the very shape
// that is visited. The count written depends on the kind: 8 for a quad, 6 for a box, 4 for a rect.
// The caller owns the result.
std::unique_ptr<RUDOCollisionPrim> PairPrim(uint32_t kind, std::mt19937& rng, std::ostream& out) {
    std::uniform_real_distribution<float> u(-2.0f, 2.0f), size(0.1f, 2.0f);
    RUDOCollisionPrim* p = nullptr;
    if (kind == RUDOCollisionPrim::QUAD) {
        JBQuad q = PairQuad(rng);
        p = RUDOCollisionPrim::MakeQuad(q);
        for (const auto& v : q.mV) out << ' ' << v.x << ' ' << v.y;
    } else if (kind == RUDOCollisionPrim::BOX) {
        JBBox b;
        // With z in -1..1 and a depth of 0.1 to 2, two boxes can cross in x and y yet lie apart in
        // z.
        float x = u(rng), y = u(rng), z = u(rng) * 0.5f;
        b.mMin.Init(x, y, z);
        b.mMax.Init(x + size(rng), y + size(rng), z + size(rng));
        p = RUDOCollisionPrim::MakeBox(b);
        out << ' ' << b.mMin.x << ' ' << b.mMin.y << ' ' << b.mMin.z << ' ' << b.mMax.x << ' ' << b.mMax.y << ' '
            << b.mMax.z;
    } else {
        float x = u(rng), y = u(rng);
        JBMetaRect<float> r{x, x + size(rng), y, y + size(rng)};
        p = RUDOCollisionPrim::MakeRect(r);
        // Written as min corner, then max corner, unlike the initializer above, which goes by
        // axis.
        out << ' ' << r.xMin << ' ' << r.yMin << ' ' << r.xMax << ' ' << r.yMax;
    }
    return std::unique_ptr<RUDOCollisionPrim>(p);
}

// Six numbers are enough, because PairMatrix leaves z alone.
void PairWriteMatrix(std::ostream& out, const JBMetaAffine3D<float>& m) {
    out << ' ' << m.m[0] << ' ' << m.m[1] << ' ' << m.m[3] << ' ' << m.m[4] << ' ' << m.m[9] << ' ' << m.m[10];
}

}  // namespace

TEST(CollisionOverlap, EveryPairOfKindsAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    jbtest::TempDir dir;
    std::string path = dir.file("pairs.txt");
    std::ofstream out(path);
    // Nine significant digits bring a float back exactly; the default six could flip the answer
    // for pairs that barely touch.
    out.precision(9);
    std::mt19937 rng(42);
    // Scales stay positive, so no matrix mirrors a quad and its corners remain counter-clockwise.
    std::uniform_real_distribution<float> ang(-3.1416f, 3.1416f), scl(0.5f, 1.6f), mv(-1.5f, 1.5f);
    const uint32_t kinds[] = {RUDOCollisionPrim::BOX, RUDOCollisionPrim::QUAD, RUDOCollisionPrim::RECT};
    int quadPairs = 0;
    for (uint32_t ka : kinds) {
        for (uint32_t kb : kinds) {
            for (int n = 0; n < 400; ++n) {
                // Each mode draws a new pair, so a line is compared with the oracle and not with
                // its twin in the other mode.
                for (int calc = 0; calc < 2; ++calc) {
                    out << PairKindName(ka) << ' ' << PairKindName(kb);
                    // PairPrim writes as it draws, so these calls must keep the order of the line:
                    // both kinds, a, its matrix, b, its matrix, then the results.
                    auto a = PairPrim(ka, rng, out);
                    JBMetaAffine3D<float> ma = PairMatrix(ang(rng), scl(rng), scl(rng), mv(rng), mv(rng));
                    PairWriteMatrix(out, ma);
                    auto b = PairPrim(kb, rng, out);
                    JBMetaAffine3D<float> mb = PairMatrix(ang(rng), scl(rng), scl(rng), mv(rng), mv(rng));
                    PairWriteMatrix(out, mb);
                    OverlapProbe probe;
                    probe.mCalculateBounds = calc != 0;
                    bool returned = probe.Visit(*a, *b, ma, mb);
                    const JBBox& bb = probe.bounds.mBox;
                    out << ' ' << calc << ' ' << (returned ? 1 : 0) << ' ' << probe.reports << ' '
                        << probe.bounds.mStatus << ' ' << bb.mMin.x << ' ' << bb.mMin.y << ' ' << bb.mMax.x << ' '
                        << bb.mMax.y << '\n';
                    if (probe.reports) {
                        EXPECT_EQ(bb.mMin.z, 0.0f);
                        EXPECT_EQ(bb.mMax.z, 0.0f);
                    }
                    // Adds 1 for quad against quad only: 400 rounds in 2 modes give the 800
                    // expected at the end.
                    quadPairs += ka == RUDOCollisionPrim::QUAD && kb == ka;
                }
            }
        }
    }
    // Flushes the last lines before Python opens the file.
    out.close();
    std::string result;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/overlap_oracle.py", {path}, &result), 0) << result;
    EXPECT_NE(result.find("mismatches 0\n"), std::string::npos) << result;
    // The sample holds both answers, and non-quad pairs that do overlap
    // (which report nothing by design), so every branch is exercised.
    int overlaps = 0, apart = 0, nonQuad = 0;
    std::istringstream lines(result);
    std::string line;
    while (std::getline(lines, line)) {
        // A line that doesn't match leaves the counts as they were, so both patterns can be tried
        // on every line. If a summary line never comes, its counts stay 0 and the checks below
        // fail.
        sscanf(line.c_str(), "quad overlaps %d apart %d", &overlaps, &apart);
        sscanf(line.c_str(), "non-quad geometric overlaps %d", &nonQuad);
    }
    EXPECT_GT(overlaps, 100) << result;
    EXPECT_GT(apart, 100) << result;
    EXPECT_GT(nonQuad, 100) << result;
    EXPECT_EQ(quadPairs, 800);
}

TEST(CollisionOverlap, FixedQuadPairs) {
    JBMetaAffine3D<float> id;
    id.Ident();
    // Takes exactly eight numbers, x and y for each corner; the iterator isn't checked against the
    // end of the list.
    auto quad = [](std::initializer_list<float> v) {
        JBQuad q;
        auto it = v.begin();
        for (auto& c : q.mV) {
            c.x = *it++;
            c.y = *it++;
        }
        return std::unique_ptr<RUDOCollisionPrim>(RUDOCollisionPrim::MakeQuad(q));
    };
    struct Case {
        const char* name;
        std::unique_ptr<RUDOCollisionPrim> a, b;
        int reports;
        uint32_t status;  // with calculate bounds
    };
    // In the diagonal gap the bounding boxes do overlap, from 0.8 to 1 on both axes. Only x + y
    // separates the shapes: the square reaches 2, the diamond starts at 2.1.
    Case cases[] = {
        // A small quad inside a large one, from either side.
        {"contained", quad({-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f, -0.1f, 0.1f}), quad({-5, -5, 5, -5, 5, 5, -5, 5}), 1,
         JBBounds::BOUNDS_OK},
        {"container", quad({-5, -5, 5, -5, 5, 5, -5, 5}), quad({-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f, -0.1f, 0.1f}), 1,
         JBBounds::BOUNDS_OK},
        // Two diamonds (45 degrees) meeting in a single corner: a point rect.
        {"corner", quad({0, -1, 1, 0, 0, 1, -1, 0}), quad({2, -1, 3, 0, 2, 1, 1, 0}), 1, JBBounds::BOUNDS_EMPTY},
        // A diamond near a square's corner, apart on the diagonal axis only.
        {"diagonal gap", quad({0, 0, 1, 0, 1, 1, 0, 1}), quad({1.3f, 0.8f, 1.8f, 1.3f, 1.3f, 1.8f, 0.8f, 1.3f}), 0, 0},
    };
    for (Case& c : cases) {
        // Asking for bounds must not change whether a pair is reported, so both modes expect the
        // same count.
        for (bool calc : {false, true}) {
            OverlapProbe probe;
            probe.mCalculateBounds = calc;
            probe.Visit(*c.a, *c.b, id, id);
            EXPECT_EQ(probe.reports, c.reports) << c.name << " calc " << calc;
            if (calc && c.reports) EXPECT_EQ(probe.bounds.mStatus, c.status) << c.name;
            // Without the calculation a report still comes, but carries empty bounds. The corner
            // case has that status in both modes, so there only the count tells a touch from a
            // miss.
            if (!calc && c.reports) EXPECT_EQ(probe.bounds.mStatus, uint32_t(JBBounds::BOUNDS_EMPTY)) << c.name;
        }
    }
}
