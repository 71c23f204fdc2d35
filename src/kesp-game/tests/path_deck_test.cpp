// The spline path decks: the samples against a float32 numpy model of the
// Barry-Goldman pyramid and the wire's ribbon against a plain geometric one
// (spline_oracle.py), the worked cases, the dirty rules through the script
// face, and both decks drawn on a real OpenGL 3.3 context under Xvfb: the
// wire against the frame the oracle rasterises from the control points, the
// line strip against the distance of its pixels from the sampled curve.
// The knot floor of the doubled end points (0.0001) costs the samples about
// a thousandth of their coordinates in single precision, so even a straight
// wire's samples wobble by that much.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kesp-game/DQWireDeck.h"
#include "kesp-game/KESPCatmullRomPathDeck.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/tests/DrawGolden.h"
#include "rudo-render/tests/RenderGLTest.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "kesp-game/tests/GameTestSupport.h"
#include "testing/JBTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::string SplineOracle(const std::vector<std::string>& args) {
    std::string out;
    EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/kesp-game/tests/spline_oracle.py", args, &out), 0) << out;
    return out;
}

std::vector<std::vector<double>> OracleRows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<double> row;
        double v;
        while (in >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

std::string Num(double v) {
    std::ostringstream out;
    out.precision(9);
    out << v;
    return out.str();
}

void FillDeck(KESPCatmullRomPathDeck& deck, const std::vector<KESPPathPoint>& points, uint32_t n, float tension,
              float width = 1) {
    deck.Reserve(static_cast<uint32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) deck.SetVert(static_cast<uint32_t>(i + 1), points[i]);
    deck.SetSegments(n);
    deck.SetTension(tension);
    deck.mPenWidth = width;
}

TEST(PathDeckEngine, SamplesMatchTheNumpyPyramid) {
    JBTEST_REQUIRE_PYTHON("numpy");
    struct Case {
        std::vector<KESPPathPoint> points;
        uint32_t n;
        float tension;
    } const cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 2, 0.5f},
        {{{0, 0, 0}, {3, 1, 2}}, 5, 0.5f},
        {{{-2, 4, 1}, {0, 0, 0}, {5, 1, -1}, {6, 7, 2}, {2, 9, 0}, {-4, 3, 3}}, 7, 0.5f},
        {{{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}}, 4, 0.0f},  // uniform knots
        {{{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}}, 4, 1.0f},  // chordal knots
        {{{1, 1, 0}, {1, 1, 0}, {4, 2, 0}}, 3, 0.5f},               // coincident vertices
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"samples", std::to_string(c.n), Num(c.tension)};
        for (const KESPPathPoint& p : c.points) {
            args.push_back(Num(p.x));
            args.push_back(Num(p.y));
            args.push_back(Num(p.z));
        }
        const auto rows = OracleRows(SplineOracle(args));
        JBStrongPtr<KESPCatmullRomPathDeck> deck(new KESPCatmullRomPathDeck);
        FillDeck(*deck, c.points, c.n, c.tension);
        deck->AffirmCurve();
        ASSERT_EQ(deck->mSamples.Size(), rows.size()) << args[1];
        for (size_t i = 0; i < rows.size(); ++i) {
            const KESPPathPoint& s = deck->mSamples[i];
            ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
            EXPECT_NEAR(s.x, rows[i][0], 1e-4) << "sample " << i;
            EXPECT_NEAR(s.y, rows[i][1], 1e-4) << "sample " << i;
            EXPECT_NEAR(s.z, rows[i][2], 1e-4) << "sample " << i;
        }
    }
}

TEST(PathDeckEngine, SampleCountsAndEnds) {
    struct Case {
        std::vector<KESPPathPoint> points;
        uint32_t n;
        uint64_t count;
    } const cases[] = {
        {{}, 2, 0},
        {{{3, 4, 5}}, 2, 1},
        {{{0, 0, 0}, {2, 0, 0}}, 2, 3},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 2, 7},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        JBStrongPtr<KESPCatmullRomPathDeck> deck(new KESPCatmullRomPathDeck);
        FillDeck(*deck, c.points, c.n, 0.5f);
        deck->AffirmCurve();
        ASSERT_EQ(deck->mSamples.Size(), c.count) << c.points.size() << " vertices, " << c.n << " per span";
        if (c.count == 0) continue;
        // The last sample is the last vertex; with n per span every n-th
        // sample is a vertex.
        const KESPPathPoint& last = deck->mSamples[c.count - 1];
        EXPECT_EQ(last.x, c.points.back().x);
        EXPECT_EQ(last.y, c.points.back().y);
        for (size_t i = 0; c.n > 0 && i < c.points.size(); ++i) {
            EXPECT_EQ(deck->mSamples[i * c.n].x, c.points[i].x);
            EXPECT_EQ(deck->mSamples[i * c.n].y, c.points[i].y);
        }
    }
    // Two vertices: the point between lies between them.
    JBStrongPtr<KESPCatmullRomPathDeck> deck(new KESPCatmullRomPathDeck);
    FillDeck(*deck, {{0, 0, 0}, {2, 0, 0}}, 2, 0.5f);
    deck->AffirmCurve();
    EXPECT_GT(deck->mSamples[1].x, 0.0f);
    EXPECT_LT(deck->mSamples[1].x, 2.0f);
    // A sample count past what the array may hold gives no samples, not a
    // wrapped count.
    FillDeck(*deck, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0x80000001u, 0.5f);
    deck->AffirmCurve();
    EXPECT_EQ(deck->mSamples.Size(), 0u);
}

TEST(PathDeckEngine, RibbonMatchesThePlainGeometry) {
    JBTEST_REQUIRE_PYTHON("numpy");
    const std::vector<std::vector<KESPPathPoint>> curves = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}},
        {{0, 0, 0}, {4, 1, 0}, {6, 5, 0}, {3, 8, 0}, {-1, 6, 0}, {0, 2, 0}},
        {{0, 0, 0}, {5, 0, 0}, {5, -3, 0}, {9, -3, 0}},
    };
    for (const auto& points : curves) {
        JBStrongPtr<DQWireDeck> deck(new DQWireDeck);
        FillDeck(*deck, points, 3, 0.5f, 0.75f);
        deck->AffirmCurve();
        std::vector<std::string> args = {"ribbon", "0.75"};
        for (uint64_t i = 0; i < deck->mSamples.Size(); ++i) {
            args.push_back(Num(deck->mSamples[i].x));
            args.push_back(Num(deck->mSamples[i].y));
        }
        const auto rows = OracleRows(SplineOracle(args));
        ASSERT_EQ(deck->mRibbonVerts.Size(), 2 * rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(deck->mRibbonVerts[2 * i].x, rows[i][0], 1e-5);
            EXPECT_NEAR(deck->mRibbonVerts[2 * i + 1].x, rows[i][2], 1e-4) << "sample " << i;
            EXPECT_NEAR(deck->mRibbonVerts[2 * i + 1].y, rows[i][3], 1e-4) << "sample " << i;
            EXPECT_EQ(deck->mRibbonVerts[2 * i + 1].z, 0.0f);
            for (int side = 0; side < 2; ++side) {
                EXPECT_NEAR(deck->mRibbonUVs[2 * i + side].x, rows[i][4], 1e-5);
                EXPECT_NEAR(deck->mRibbonUVs[2 * i + side].y, rows[i][5], 1e-5);
            }
        }
    }
}

TEST(PathDeckEngine, WorkedRibbons) {
    // A straight wire along +x: every offset vertex one below, directions (1, 0).
    JBStrongPtr<DQWireDeck> straight(new DQWireDeck);
    FillDeck(*straight, {{0, 3, 0}, {2, 3, 0}, {5, 3, 0}}, 2, 0.5f);
    straight->AffirmCurve();
    ASSERT_EQ(straight->mRibbonVerts.Size(), 10u);
    // The wobble turns the wire by less than a thousandth of a radian at
    // some samples: those take the straight offset, not a mitre of a corner
    // that is not there.
    for (uint64_t j = 1; j < 10; j += 2) {
        EXPECT_NEAR(straight->mRibbonVerts[j].y, 2.0f, 2e-3) << j;
        EXPECT_NEAR(straight->mRibbonUVs[j].x, 1.0f, 1e-5);
        EXPECT_NEAR(straight->mRibbonUVs[j].y, 0.0f, 2e-3);
    }
    // A left turn of 90 degrees at (1, 0): the corner (2, -1).
    JBStrongPtr<DQWireDeck> turn(new DQWireDeck);
    FillDeck(*turn, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 1, 0.5f);
    turn->AffirmCurve();
    ASSERT_EQ(turn->mRibbonVerts.Size(), 8u);
    EXPECT_NEAR(turn->mRibbonVerts[3].x, 2.0f, 1e-5);
    EXPECT_NEAR(turn->mRibbonVerts[3].y, -1.0f, 1e-5);
    // Fewer than two samples keep the ribbon as it was.
    FillDeck(*turn, {{4, 4, 0}}, 1, 0.5f);
    turn->AffirmCurve();
    EXPECT_EQ(turn->mSamples.Size(), 1u);
    EXPECT_EQ(turn->mRibbonVerts.Size(), 8u);
}

class PathDeckFaceTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<KESPCatmullRomPathDeck, DQWireDeck, RUDOLogMgr>();
    }
};

TEST_F(PathDeckFaceTest, EditsMarkTheDeckDirty) {
    ASSERT_EQ(Run(R"(
        w = DQWireDeck.new()
        w:reserve(3)
        w:setVert(1, 0, 0, 0) w:setVert(2, 4, 0, 0) w:setVert(3, 8, 0, 2)
        w:setVert(0, 9, 9, 9) w:setVert(4, 9, 9, 9)
        w:setWidth(3.9)
        local x0, y0, z0, x1, y1, z1 = w:getBounds()
        assert(x0 == 0 and y0 == 0 and z0 == 0 and x1 == 8 and y1 == 0 and z1 == 2)
        local a, b, c, d, e, f = w:getBounds(7)
        assert(a == 0 and d == 8 and f == 2)
        w:setPenWidth(2)
    )"),
              0);
    DQWireDeck* wire = Global<DQWireDeck>("w");
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->mWidth, 3);
    EXPECT_FALSE(wire->mDirty);
    // The pen width alone does not rebuild: the ribbon keeps width 1.
    EXPECT_NEAR(wire->mRibbonVerts[1].y, -1.0f, 2e-3);
    ASSERT_EQ(Run("w:setVert(1, 0, 0, 0) w:getBounds(1)"), 0);
    EXPECT_NEAR(wire->mRibbonVerts[1].y, -2.0f, 2e-3);
    // reserve keeps the first vertices and puts new ones at the origin.
    ASSERT_EQ(Run("w:reserve(5) w:getBounds(1)"), 0);
    EXPECT_EQ(wire->mVerts.Size(), 5u);
    EXPECT_EQ(wire->mVerts[2].x, 8.0f);
    EXPECT_EQ(wire->mVerts[4].x, 0.0f);
    EXPECT_EQ(wire->mSamples.Size(), 9u);
    ASSERT_EQ(Run("w:setSegment(3) w:setTension(0) w:getBounds(1)"), 0);
    EXPECT_EQ(wire->mSamples.Size(), 13u);
    EXPECT_EQ(wire->mTension, 0.0f);
}

class PathDeckPixelsTest : public RenderGLTest {
protected:
    void SetUp() override {
        OpenRenderGL("path decks", drawgolden::kSize, drawgolden::kSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, KESPCatmullRomPathDeck, DQWireDeck>();
        ASSERT_EQ(Run(gametest::kPixelScene), 0);
        ASSERT_EQ(Run(R"(
            function drawDeck(deck)
                RUDORenderMgr.setRender(function()
                    pixelScene()
                    deck:draw()
                end)
            end
            function fill(deck, n, width)
                local p = {8, 10, 24, 40, 40, 20, 56, 50}
                deck:reserve(4)
                for i = 1, 4 do deck:setVert(i, p[2 * i - 1], p[2 * i], 0) end
                deck:setSegment(n)
                deck:setPenWidth(width)
            end)"),
                  0);
    }
    drawgolden::Rgb Frame() {
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE));
    }
};

}  // namespace

TEST_F(PathDeckPixelsTest, TheWireMatchesTheRasterisedRibbon) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    JBTEST_REQUIRE_PYTHON("numpy");
    const std::string golden = dir.file("wire.ppm");
    // Under the default shader the ribbon is flat in the drawing colour.
    SplineOracle({"golden", golden, "4", "6", "ff9933", "8", "10", "24", "40", "40", "20", "56", "50"});
    ASSERT_EQ(Run(R"(
        wire = DQWireDeck.new() fill(wire, 4, 6)
        RUDORenderMgr.setRender(function() pixelScene() RUDODraw.setPenColor(1, 0.6, 0.2, 1) wire:draw() end))"),
              0);
    const drawgolden::Rgb frame = Frame();
    if (const char* keep = std::getenv("JB_KEEP_FRAME")) {
        FILE* out = std::fopen(keep, "wb");
        std::fprintf(out, "P6\n64 64\n255\n");
        std::fwrite(frame.data(), 1, frame.size(), out);
        std::fclose(out);
    }
    drawgolden::ExpectGolden(frame, golden);
    EXPECT_GT(drawgolden::Lit(frame), 200);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(PathDeckPixelsTest, TheLineStripFollowsTheSamples) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run("path = KESPCatmullRomPathDeck.new() fill(path, 8, 1) drawDeck(path)"), 0);
    const drawgolden::Rgb frame = Frame();
    KESPCatmullRomPathDeck* path = Global<KESPCatmullRomPathDeck>("path");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->mSamples.Size(), 25u);
    // Distance of a pixel centre (x, y up) from the polyline of the samples.
    auto distance = [&](double px, double py) {
        double best = 1e9;
        for (uint64_t i = 0; i + 1 < path->mSamples.Size(); ++i) {
            const double ax = path->mSamples[i].x, ay = path->mSamples[i].y;
            const double bx = path->mSamples[i + 1].x - ax, by = path->mSamples[i + 1].y - ay;
            double t = ((px - ax) * bx + (py - ay) * by) / (bx * bx + by * by);
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            best = std::min(best, std::hypot(px - ax - t * bx, py - ay - t * by));
        }
        return best;
    };
    int lit = 0, far = 0;
    for (int row = 0; row < drawgolden::kSize; ++row)
        for (int x = 0; x < drawgolden::kSize; ++x) {
            if (frame[(size_t(row) * drawgolden::kSize + x) * 3] < 128) continue;
            ++lit;
            if (distance(x + 0.5, drawgolden::kSize - 1 - row + 0.5) > 1.0) ++far;
        }
    EXPECT_EQ(far, 0);
    // A one-pixel line about as long as the curve (at least the chords' sum).
    double length = 0;
    for (uint64_t i = 0; i + 1 < path->mSamples.Size(); ++i)
        length += std::max(std::fabs(path->mSamples[i + 1].x - path->mSamples[i].x),
                           std::fabs(path->mSamples[i + 1].y - path->mSamples[i].y));
    EXPECT_GE(lit, int(length * 0.9));
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
