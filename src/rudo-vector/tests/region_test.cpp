#include "rudo-vector/RUDORegion.h"

#include <gtest/gtest.h>

#include <sstream>

#include "jb-stream/JBMemStream.h"
#include "rudo-vector/tests/VectorTestSupport.h"
#include "rudo-gfx/tests/DrawRecorders.h"
#include "testing/JBTestSupport.h"

using namespace vectest;

namespace {

// One answer line of the oracle: area, pieces and (for booleans) the flags.
struct Answer {
    double area = -1;
    int pieces = -1;
    std::string flags;
};

std::vector<Answer> RunOracle(const std::string& corpus) {
    jbtest::TempDir tmp;
    EXPECT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), corpus));
    std::string out;
    EXPECT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_region.py", {tmp.file("in.txt")}, &out));
    std::vector<Answer> answers;
    std::istringstream s(out);
    for (std::string l; std::getline(s, l);) {
        Answer a;
        std::istringstream(l) >> a.area >> a.pieces >> a.flags;
        answers.push_back(a);
    }
    return answers;
}

Ring Square(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Polygons of one region spread over a few centres, some on the lattice.
std::vector<Ring> RandomSet(std::mt19937& rng, bool lattice) {
    std::uniform_real_distribution<float> u(0.0f, 10.0f);
    std::vector<Ring> rings;
    const int count = 1 + int(rng() % 3);
    while (int(rings.size()) < count) {
        Ring r = RandomStar(rng, u(rng), u(rng), 2.0f + u(rng) * 0.4f, 3 + int(rng() % 9), lattice);
        if (IsSimple(r)) rings.push_back(r);
    }
    return rings;
}

uint32_t OpCode(const std::string& op) { return op == "and" ? 0 : op == "not" ? 1 : op == "or" ? 2 : 3; }

void Boolean(RUDORegion& out, const RUDORegion& a, const RUDORegion& b, uint32_t op) {
    switch (op) {
        case 0: out.CombineAndTesselate(a, b, 4); break;
        case 1: out.BooleanNot(a, b); break;
        case 2: out.CombineAndTesselate(a, b, 2); break;
        default: out.CombineAndTesselate(a, b, 0); break;
    }
}

}  // namespace

// Random polygon sets, each first merged into its union (the positive rule),
// combined by every operation and compared with shapely's area and point
// membership. Half the cases sit on whole numbers, where outlines touch,
// share vertices and run along each other.
TEST(RegionBoolean, RandomSetsAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(53);
    struct Case {
        std::vector<Ring> a, b;
        std::string op;
        std::vector<Vec> points;
    };
    std::vector<Case> cases;
    std::ostringstream corpus;
    corpus.precision(9);
    const char* ops[] = {"and", "not", "or", "xor"};
    std::uniform_real_distribution<float> u(-2.0f, 12.0f);
    for (int i = 0; i < 160; ++i) {
        Case c;
        const bool lattice = i % 2 == 1;
        c.a = RandomSet(rng, lattice);
        c.b = RandomSet(rng, lattice);
        c.op = ops[i % 4];
        for (int k = 0; k < 24; ++k) c.points.push_back({u(rng), u(rng)});
        corpus << "B " << c.op << ' ';
        PutRings(corpus, c.a);
        corpus << ' ';
        PutRings(corpus, c.b);
        corpus << ' ' << c.points.size();
        for (const Vec& p : c.points) corpus << ' ' << p.x << ' ' << p.y;
        corpus << '\n';
        cases.push_back(c);
    }
    const std::vector<Answer> answers = RunOracle(corpus.str());
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const double area = answers[i].area;
        const std::string& flags = answers[i].flags;
        RUDORegion rawA, rawB, a, b, r;
        SetRegion(rawA, cases[i].a);
        SetRegion(rawB, cases[i].b);
        a.Tesselate(rawA, 2);
        b.Tesselate(rawB, 2);
        Boolean(r, a, b, OpCode(cases[i].op));
        EXPECT_NEAR(RegionArea(r), area, 1e-4 * (1.0 + area)) << "case " << i << " " << cases[i].op;
        for (size_t k = 0; k < cases[i].points.size() && k < flags.size(); ++k) {
            if (flags[k] == '-') continue;
            EXPECT_EQ(r.PointInside(cases[i].points[k], 0.0f), flags[k] == '1')
                << "case " << i << " " << cases[i].op << " point " << cases[i].points[k].x << ","
                << cases[i].points[k].y;
        }
        for (uint64_t p = 0; p < r.GetSize(); ++p) EXPECT_FALSE(r.GetPolygon(p).Check(JBPolygon2D::IS_CORRUPT));
    }
}

// Polygon-by-polygon clipping on a lattice, where most pairs touch, share
// vertices or overlap along an edge, against shapely's intersection: the
// area and the number of separate pieces.
TEST(RegionClip, LatticeCorpusAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(1953);
    std::vector<std::pair<Ring, Ring>> cases;
    std::ostringstream corpus;
    // Hand-made contacts first: shared edge, shared corner, collinear
    // overlap, one inside the other touching its outline, identical.
    const std::vector<std::pair<Ring, Ring>> fixed = {
        {Square(0, 0, 4, 4), Square(4, 0, 8, 4)},
        {Square(0, 0, 4, 4), Square(4, 4, 8, 8)},
        {Square(0, 0, 4, 4), Square(2, 4, 6, 6)},
        {Square(0, 0, 4, 4), Square(1, 0, 3, 2)},
        {Square(0, 0, 4, 4), Square(0, 0, 4, 4)},
        {Square(0, 0, 4, 4), Square(0, 1, 4, 3)},
        {Square(0, 0, 4, 4), Square(-2, 1, 6, 3)},
        // A comb whose teeth meet the clip's edge in single points.
        {{{0, 0}, {6, 0}, {6, 2}, {5, 4}, {4, 2}, {3, 4}, {2, 2}, {1, 4}, {0, 2}}, Square(0, 0, 6, 4)},
        {{{0, 0}, {6, 0}, {6, 2}, {5, 4}, {4, 2}, {3, 4}, {2, 2}, {1, 4}, {0, 2}}, Square(0, 3, 6, 6)},
    };
    cases = fixed;
    while (cases.size() < 400) {
        Ring a = RandomStar(rng, 4, 4, 4, 3 + int(rng() % 8), true);
        Ring b = RandomStar(rng, 2.0f + float(rng() % 5), 2.0f + float(rng() % 5), 4, 3 + int(rng() % 8), true);
        if (IsSimple(a) && IsSimple(b)) cases.push_back({a, b});
    }
    for (auto& c : cases) {
        corpus << "C ";
        PutRing(corpus, c.first);
        corpus << ' ';
        PutRing(corpus, c.second);
        corpus << '\n';
    }
    const std::vector<Answer> answers = RunOracle(corpus.str());
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const double area = answers[i].area;
        const int pieces = answers[i].pieces;
        RUDORegion src, clip, r;
        SetRegion(src, {cases[i].first});
        SetRegion(clip, {cases[i].second});
        r.Clip(src, clip, nullptr);
        // Whole-number outlines give results exact to float rounding.
        EXPECT_NEAR(RegionArea(r), area, 1e-5 * (1.0 + area)) << "case " << i;
        EXPECT_EQ(int(r.GetSize()), pieces) << "case " << i;
        for (uint64_t p = 0; p < r.GetSize(); ++p)
            EXPECT_GT(SignedArea(r.GetPolygon(p).mVertices.data, r.GetPolygon(p).mVertices.size), 0.0);
    }
}

TEST(RegionClip, HalfPlaneAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    struct Case {
        Ring ring;
        float nx, ny, d;
    };
    std::vector<Case> cases;
    std::ostringstream corpus;
    corpus.precision(9);
    while (cases.size() < 200) {
        Ring r = RandomStar(rng, 4, 4, 4, 3 + int(rng() % 10), cases.size() % 2 == 0);
        if (!IsSimple(r)) continue;
        Case c{r, float(int(u(rng) * 3)), float(int(u(rng) * 3)), float(int(u(rng) * 8))};
        if (c.nx == 0 && c.ny == 0) c.nx = 1;
        cases.push_back(c);
        corpus << "L ";
        PutRing(corpus, c.ring);
        corpus << ' ' << c.nx << ' ' << c.ny << ' ' << c.d << '\n';
    }
    const std::vector<Answer> answers = RunOracle(corpus.str());
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const double area = answers[i].area;
        const int pieces = answers[i].pieces;
        RUDORegion src, r;
        SetRegion(src, {cases[i].ring});
        JBPlane2D plane;
        plane.Init(cases[i].nx, cases[i].ny, cases[i].d);
        r.Clip(src, plane);
        EXPECT_NEAR(RegionArea(r), area, 1e-4 * (1.0 + area)) << "case " << i;
        EXPECT_EQ(int(r.GetSize()), pieces) << "case " << i;
    }
}

TEST(RegionClip, PlaneEdgeCases) {
    RUDORegion src, r;
    JBPlane2D plane;
    plane.Init(1, 0, 0);
    // On the line: dropped. At x >= 0 with one vertex off it: kept whole.
    SetRegion(src, {{{0, 0}, {0, 1}, {0, 2}}});
    r.Clip(src, plane);
    EXPECT_EQ(r.GetSize(), 0u);
    SetRegion(src, {{{0, 0}, {1, 1}, {0, 2}}});
    r.Clip(src, plane);
    ASSERT_EQ(r.GetSize(), 1u);
    EXPECT_EQ(r.GetPolygon(0).mVertices.size, 3u);
    // Straddling: only the positive part.
    SetRegion(src, {Square(-1, 0, 1, 1)});
    r.Clip(src, plane);
    EXPECT_NEAR(RegionArea(r), 1.0, 1e-6);
}

// The boolean edge cases: two overlapping anticlockwise squares.
TEST(RegionBoolean, TwoSquares) {
    RUDORegion a, b, r;
    SetRegion(a, {Square(0, 0, 2, 2)});
    SetRegion(b, {Square(1, 1, 3, 3)});
    const struct {
        uint32_t op;
        double area;
        uint64_t polygons;
    } cases[] = {{0, 1, 1}, {1, 3, 1}, {2, 7, 1}, {3, 6, 2}};
    for (const auto& c : cases) {
        Boolean(r, a, b, c.op);
        EXPECT_NEAR(RegionArea(r), c.area, 1e-5) << c.op;
        EXPECT_EQ(r.GetSize(), c.polygons) << c.op;
    }
    // Self as a source.
    r.Copy(a);
    r.CombineAndTesselate(r, b, 2);
    EXPECT_NEAR(RegionArea(r), 7.0, 1e-5);
}

// A triangle standing on part of a rectangle's side: its base vertices lie
// on the rectangle's edge. The union is the two areas added (21 + 3).
TEST(RegionBoolean, VertexOnAnotherOutlinesEdge) {
    RUDORegion a, b, r;
    SetRegion(a, {{{3, 3}, {3, 0}, {10, 0}, {10, 3}}});
    SetRegion(b, {{{4, 3}, {6, 3}, {8, 6}}});
    const struct {
        uint32_t op;
        double area;
    } cases[] = {{0, 0}, {1, 21}, {2, 24}, {3, 24}};
    for (const auto& c : cases) {
        Boolean(r, a, b, c.op);
        EXPECT_NEAR(RegionArea(r), c.area, 1e-5) << c.op;
    }
    EXPECT_FALSE(r.PointInside({7.5f, 3.5f}, 0.0f));
}

TEST(RegionBoolean, UnblessedPolygonsTakeNoPart) {
    RUDORegion a, b, r;
    SetRegion(a, {Square(0, 0, 2, 2)}, false);
    SetRegion(b, {Square(1, 1, 3, 3)});
    r.CombineAndTesselate(a, b, 2);
    EXPECT_NEAR(RegionArea(r), 4.0, 1e-5);
    r.Tesselate(a, 2);
    EXPECT_EQ(r.GetSize(), 0u);
}

TEST(RegionOutline, PadStrokeEdge) {
    RUDORegion src, r;
    SetRegion(src, {Square(0, 0, 1, 1)});
    r.Pad(src, 0.0f);
    ASSERT_EQ(r.GetSize(), 1u);
    EXPECT_EQ(r.GetPolygon(0).mVertices.size, 4u);
    r.Pad(src, 0.5f);
    EXPECT_NEAR(RegionArea(r), 4.0, 1e-5);  // mitred: the square -0.5..1.5
    // Grown by w with mitred corners; the band of the Lua form (-0.1, 0.1).
    r.Stroke(src, 0.25f, true, 0.0f, false);
    ASSERT_EQ(r.GetSize(), 1u);
    EXPECT_NEAR(RegionArea(r), 1.5 * 1.5, 1e-5);
    r.Stroke(src, 0.1f, true, -0.1f, true);
    ASSERT_EQ(r.GetSize(), 2u);
    EXPECT_NEAR(RegionArea(r), 1.2 * 1.2 - 0.8 * 0.8, 1e-5);
    // The swept edges of a moving square; a zero offset sweeps nothing.
    r.Edge(src, Vec{1, 0});
    EXPECT_NEAR(RegionArea(r), 2.0, 1e-5);
    r.Edge(src, Vec{0, 0});
    EXPECT_EQ(r.GetSize(), 0u);
}

// Outlines that the join records cannot take (repeated points, fewer than
// three distinct points, a spike that turns straight back) stay finite.
TEST(RegionOutline, DegenerateOutlinesStayFinite) {
    RUDORegion src, r;
    SetRegion(src, {{{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}},
                    {{2, 2}, {2, 2}},
                    {{5, 5}, {6, 5}},
                    {{0, 0}, {4, 0}, {2, 0}, {2, 3}}});
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 0) r.Pad(src, 0.2f);
        if (pass == 1) r.Stroke(src, 0.2f, true, 0.0f, false);
        if (pass == 2) r.Stroke(src, 0.2f, true, -0.1f, true);
        for (uint64_t i = 0; i < r.GetSize(); ++i)
            for (uint64_t j = 0; j < r.GetPolygon(i).mVertices.size; ++j) {
                EXPECT_TRUE(std::isfinite(r.GetPolygon(i).mVertices.data[j].x)) << pass;
                EXPECT_TRUE(std::isfinite(r.GetPolygon(i).mVertices.data[j].y)) << pass;
            }
    }
    r.Pad(src, 0.2f);
    EXPECT_NEAR(SignedArea(r.GetPolygon(0).mVertices.data, r.GetPolygon(0).mVertices.size), 1.4 * 1.4, 1e-4);
}

TEST(RegionQueries, HullCullPointsDistance) {
    RUDORegion r;
    JBMemStream s;
    const float pts[] = {0, 0, 2, 0, 2, 2, 0, 2, 1, 1};
    s.WriteBytes(pts, sizeof pts);
    s.SetCursor(0);
    const JBStreamResult res = r.ConvexHull(s, 5);
    EXPECT_EQ(res.code, 0u);
    ASSERT_EQ(r.GetSize(), 1u);
    const Ring expect = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    ASSERT_EQ(r.GetPolygon(0).mVertices.size, 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.GetPolygon(0).mVertices.data[i], expect[i]);
    // Too few points: the region is left empty.
    s.SetCursor(0);
    EXPECT_EQ(r.ConvexHull(s, 2).code, 1u);
    EXPECT_EQ(r.GetSize(), 0u);

    RUDORegion two, kept;
    Ring cw = Square(5, 5, 6, 6);
    std::reverse(cw.begin(), cw.end());
    SetRegion(two, {Square(0, 0, 1, 1), cw, Square(8, 8, 8.1f, 8.1f)});
    kept.Cull(two, JBPolygon2D::IS_CLOCKWISE, false, 0.0f);
    EXPECT_EQ(kept.GetSize(), 2u);
    kept.Cull(two, JBPolygon2D::IS_CLOCKWISE, true, 0.5f);
    EXPECT_EQ(kept.GetSize(), 1u);

    RUDORegion overlap;
    SetRegion(overlap, {Square(0, 0, 2, 2), Square(1, 1, 3, 3)});
    EXPECT_TRUE(overlap.PointInside({0, 1}, 0.0f));         // on the outline
    EXPECT_FALSE(overlap.PointInside({1.5f, 1.5f}, 0.0f));  // inside both: even-odd
    EXPECT_FALSE(overlap.PointInside({0.25f, 0.5f}, -0.5f));
    Vec v;
    EXPECT_TRUE(overlap.FindExtremity({0, 0}, v));
    EXPECT_EQ(v, (Vec{0, 0}));
    float d;
    EXPECT_TRUE(overlap.GetDistance({-1, 1}, d, v));
    EXPECT_FLOAT_EQ(d, 1.0f);
}

// The debug picture: every outline closed, each in the pen of its info.
TEST(RegionDebug, PensByInfo) {
    RUDORegion r;
    Ring cw = Square(5, 5, 6, 6);
    std::reverse(cw.begin(), cw.end());
    SetRegion(r, {Square(0, 0, 1, 1), cw, {{0, 0}, {1, 1}}});
    r.ReservePolygons(4);  // an unknown, empty one
    drawtest::ShapeRecorder rec;
    r.DrawDebug(rec);
    EXPECT_EQ(rec.Count(drawtest::ShapeCall::LINE), 4u + 4u + 2u);
    std::vector<uint32_t> colors;
    std::vector<float> widths;
    for (const auto& c : rec.calls) {
        if (c.kind == drawtest::ShapeCall::COLOR) colors.push_back(c.color);
        if (c.kind == drawtest::ShapeCall::WIDTH) widths.push_back(c.v[0]);
    }
    EXPECT_EQ(colors,
              (std::vector<uint32_t>{JBColorVec{0, 1, 1, 1}.PackRGBA(), JBColorVec{0.75f, 1, 0, 1}.PackRGBA(),
                                     JBColorVec{1, 0, 0, 1}.PackRGBA(), JBColorVec{0.5f, 0.5f, 0.5f, 1}.PackRGBA()}));
    EXPECT_EQ(widths, (std::vector<float>{2, 1, 1, 1}));
    // The closing edge of the square runs from its last vertex to its first.
    const auto& last = rec.calls[5];
    EXPECT_EQ(last.v[0], 0.0f);
    EXPECT_EQ(last.v[1], 1.0f);
    EXPECT_EQ(last.v[3], 0.0f);
    EXPECT_EQ(last.v[4], 0.0f);
}
