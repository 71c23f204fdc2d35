// The trail deck: the ring of spans and its counters, the Catmull-Rom
// spans made per push, expiry on the deck's clock, the strip it draws
// (checked over a moving point sequence against numpy, trail_oracle.py),
// and the script face with its own "clear".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "DeckPrimsSupport.h"
#include "rudo-deck/RUDOTrailDeck.h"
#include "rudo-sim/RUDOActionTree.h"
#include "testing/JBTestSupport.h"

using namespace decktest;

namespace {

class TrailDeckTest : public DeckPrimsTest {
protected:
    void SetUp() override {
        DeckPrimsTest::SetUp();
        RUDORegisterLuaClass<RUDOAction>();
        RUDORegisterLuaClass<RUDOTrailDeck>();
        ASSERT_EQ(Run("trail = RUDOTrailDeck.new()"), 0);
        trail = Global<RUDOTrailDeck>("trail");
        ASSERT_NE(trail, nullptr);
    }
    // Push k of a fixture: first edge (k, 0), second edge (k, 10).
    void PushFixture(int k) {
        Run(("trail:push(" + std::to_string(k) + ", 0, " + std::to_string(k) + ", 10)").c_str());
    }
    RUDOTrailDeck* trail = nullptr;
};

}  // namespace

// The ribbon moves with every push and step, which the prop drawing it is
// not told of: a layer's partition draws it wherever the view is.
TEST_F(TrailDeckTest, TheBoundsAreGlobal) {
    EXPECT_EQ(trail->GetBounds().mStatus, uint32_t(JBBounds::BOUNDS_GLOBAL));
    for (int k = 0; k < 6; ++k) PushFixture(k);
    EXPECT_EQ(trail->GetBounds(3).mStatus, uint32_t(JBBounds::BOUNDS_GLOBAL));
}

TEST_F(TrailDeckTest, ANewDeckStoresAndDrawsNothing) {
    for (int k = 0; k < 6; ++k) PushFixture(k);
    EXPECT_EQ(trail->GetHeadCount(), 0u);
    trail->Draw(0);
    EXPECT_TRUE(Prims<Vertex>().empty());
}

TEST_F(TrailDeckTest, TheFourthPushCompletesTheCurveBetweenTheSecondAndThirdPairs) {
    ASSERT_EQ(Run("trail:init(4, 1, 2)"), 0);
    EXPECT_EQ(trail->GetCapacity(), 8u);
    const float pts[4][2] = {{0, 0}, {1, 2}, {3, 3}, {6, 1}};
    for (int k = 0; k < 4; ++k) {
        trail->OnUpdate(0.25);  // the clock: 0.25, 0.5, 0.75, 1.0 at the pushes
        Run(("trail:push(" + std::to_string(pts[k][0]) + ", " + std::to_string(pts[k][1]) + ", 0, 0)").c_str());
        if (k < 3) EXPECT_EQ(trail->GetLiveCount(), 0u) << k;
    }
    ASSERT_EQ(trail->GetLiveCount(), 2u);
    // t = 0.5: 0.5 (2 P1 + (P2 - P0) / 2 + (2 P0 - 5 P1 + 4 P2 - P3) / 4 + (3 P1 - P0 - 3 P2 + P3) / 8).
    const RUDOTrailDeckSpan& mid = trail->GetLive(0);
    EXPECT_FLOAT_EQ(mid.mFirst.x, 0.5f * (2 + 1.5f + (0 - 5 + 12 - 6) / 4.0f + (3 - 0 - 9 + 6) / 8.0f));
    EXPECT_FLOAT_EQ(mid.mFirst.y, 0.5f * (4 + 1.5f + (0 - 10 + 12 - 1) / 4.0f + (6 - 0 - 9 + 1) / 8.0f));
    EXPECT_FLOAT_EQ(mid.mTime, 0.875f);  // halfway from the previous push (0.75) to now (1.0)
    const RUDOTrailDeckSpan& third = trail->GetLive(1);
    EXPECT_FLOAT_EQ(third.mFirst.x, 3.0f);
    EXPECT_FLOAT_EQ(third.mFirst.y, 3.0f);
    EXPECT_FLOAT_EQ(third.mTime, 1.0f);
}

TEST_F(TrailDeckTest, SpansPerPushAndTheFullRing) {
    struct Case {
        const char* name;
        const char* init;
        int pushes;
        uint32_t head, live;
    };
    const Case cases[] = {
        {"subdivisions 1: one span a push from the fourth", "trail:init(5, 1, 1)", 6, 3, 3},
        {"capacity 8, the eighth push: 10 made, 8 live", "trail:init(4, 1, 2)", 8, 10, 8},
        {"no points: nothing stored", "trail:init(0, 1, 2)", 8, 0, 0},
        {"no subdivisions: nothing stored", "trail:init(4, 1, 0)", 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(c.init), 0);
        for (int k = 0; k < c.pushes; ++k) PushFixture(k);
        EXPECT_EQ(trail->GetHeadCount(), c.head);
        EXPECT_EQ(trail->GetLiveCount(), c.live);
    }
}

TEST_F(TrailDeckTest, AnInitTooLargeForMemoryLeavesNoRing) {
    // 2^32 - 1 points x 2^32 - 1 subdivisions does not fit the counters: no ring, nothing stored.
    ASSERT_EQ(Run("trail:init(4294967295, 1, 4294967295)"), 0);
    EXPECT_EQ(trail->GetCapacity(), 0u);
    for (int k = 0; k < 5; ++k) PushFixture(k);
    EXPECT_EQ(trail->GetLiveCount(), 0u);
    trail->Draw(0);
    EXPECT_TRUE(Prims<Vertex>().empty());
}

TEST_F(TrailDeckTest, SpansExpireOnceTheClockReachesTheirTimePlusTheLifetime) {
    ASSERT_EQ(Run("trail:init(10, 1, 1)"), 0);
    for (int k = 0; k < 3; ++k) PushFixture(k);
    trail->OnUpdate(2.0);
    PushFixture(3);  // one span stamped 2.0
    ASSERT_EQ(trail->GetLiveCount(), 1u);
    trail->OnUpdate(0.5);
    EXPECT_EQ(trail->GetLiveCount(), 1u);  // 2.5
    trail->OnUpdate(0.49);
    EXPECT_EQ(trail->GetLiveCount(), 1u);  // 2.99
    trail->OnUpdate(0.01);
    EXPECT_EQ(trail->GetLiveCount(), 0u);  // 3.0: no longer above the clock
}

TEST_F(TrailDeckTest, TheClockRunsOnlyWhileTheDeckRunsAsAnAction) {
    ASSERT_EQ(Run("trail:init(10, 1, 1)"), 0);
    RUDOActionStackMgr::Affirm();
    RUDOActionTree* tree = new RUDOActionTree();
    tree->Retain();
    trail->SetAutoStop(false);
    trail->Start(tree->AffirmRoot(), false);
    tree->Update(0.5);
    EXPECT_FLOAT_EQ(trail->GetTime(), 0.5f);
    trail->Stop();
    tree->Update(0.5);
    EXPECT_FLOAT_EQ(trail->GetTime(), 0.5f);
    tree->Release();
}

TEST_F(TrailDeckTest, OneLiveSpanDrawsNothingTwoDrawAStripWithVFromNewestToOldest) {
    ASSERT_EQ(Run("trail:init(10, 100, 1) trail:setUVRect(0.25, 0.125, 0.75, 0.875)"), 0);
    state->SetPenColor(0.0f, 1.0f, 0.0f, 1.0f);
    for (int k = 0; k < 4; ++k) {
        trail->OnUpdate(1.0);
        PushFixture(k);
    }
    trail->Draw(7);
    EXPECT_TRUE(Prims<Vertex>().empty());
    trail->OnUpdate(1.0);
    PushFixture(4);
    trail->Draw(7);
    std::vector<Prim<Vertex>> prims = Prims<Vertex>();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, uint32_t(JGL_PRIM_TRIANGLE_STRIP));
    ASSERT_EQ(prims[0].vertices.size(), 4u);
    // Newest first: the pair of push 3 (x 3), then that of push 2 (x 2).
    const float want[4][4] = {
        {3, 0, 0.25f, 0.125f}, {3, 10, 0.75f, 0.125f}, {2, 0, 0.25f, 0.875f}, {2, 10, 0.75f, 0.875f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vertex& v = prims[0].vertices[i];
        EXPECT_FLOAT_EQ(v.x, want[i][0]);
        EXPECT_FLOAT_EQ(v.y, want[i][1]);
        EXPECT_FLOAT_EQ(v.u, want[i][2]);
        EXPECT_FLOAT_EQ(v.v, want[i][3]);
        EXPECT_EQ(v.rgba, 0xFF00FF00u);
    }
}

TEST_F(TrailDeckTest, SpansOfOneTimeSpreadVOverTheStrip) {
    // Never run: every span carries time 0, and V runs evenly by span.
    ASSERT_EQ(Run("trail:init(10, 1, 1)"), 0);
    for (int k = 0; k < 6; ++k) PushFixture(k);
    trail->Draw(0);
    std::vector<Prim<Vertex>> prims = Prims<Vertex>();
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].vertices.size(), 6u);
    const float v[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(prims[0].vertices[i].v)) << i;
        EXPECT_FLOAT_EQ(prims[0].vertices[i].v, v[i / 2]) << i;
    }
}

TEST_F(TrailDeckTest, ARibbonLongerThanOneDrawCanHoldDrawsNothing) {
    ASSERT_EQ(Run("trail:init(4000, 1000, 1)"), 0);
    for (int k = 0; k < 3000; ++k) PushFixture(k % 50);
    ASSERT_GT(trail->GetLiveCount() * 2u * sizeof(Vertex), size_t(RUDOGfxStateVertexCache::VERTEX_BUFFER_SIZE));
    trail->Draw(0);  // under the address sanitizer: no write past the vertex buffer
    EXPECT_TRUE(Prims<Vertex>().empty());
}

TEST_F(TrailDeckTest, PopClearAndSetParams) {
    ASSERT_EQ(Run("trail:init(10, 1, 2) trail:pop()"), 0);
    EXPECT_EQ(trail->GetTailCount(), 0u);  // nothing to drop
    for (int k = 0; k < 6; ++k) PushFixture(k);
    ASSERT_EQ(trail->GetLiveCount(), 6u);
    ASSERT_EQ(Run("trail:pop()"), 0);
    EXPECT_EQ(trail->GetLiveCount(), 5u);
    EXPECT_EQ(trail->GetTailCount(), 1u);
    ASSERT_EQ(Run("trail:setParams(3, 4)"), 0);
    EXPECT_EQ(trail->GetLiveCount(), 5u);
    EXPECT_EQ(trail->GetCapacity(), 20u);
    EXPECT_FLOAT_EQ(trail->mLifetime, 1.0f);
    EXPECT_EQ(trail->mSubdivisions, 2u);
    // The trail's "clear", not the action's: the ribbon empties, children stay.
    ASSERT_EQ(Run("child = RUDOAction.new() child:attach(trail) trail:clear()"), 0);
    EXPECT_EQ(trail->GetLiveCount(), 0u);
    EXPECT_EQ(trail->GetChildCount(), 1u);
    EXPECT_EQ(trail->GetCapacity(), 20u);
    for (int k = 0; k < 3; ++k) PushFixture(k);
    trail->Draw(0);
    EXPECT_TRUE(Prims<Vertex>().empty());
}

TEST_F(TrailDeckTest, AMovingPointSequenceMatchesNumpy) {
    if (!jbtest::PythonHas("numpy")) GTEST_SKIP() << "python3-numpy is not installed";
    jbtest::TempDir dir;
    const std::string path = dir.file("trail.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    // A point circling and drifting, its ribbon edges across its motion; the
    // clock steps unevenly, so spans expire mid-sequence and the ring wraps.
    std::fprintf(f, "init 6 0.9 3\nuv 0.1 0.2 0.9 0.7\n");
    ASSERT_EQ(Run("trail:init(6, 0.9, 3) trail:setUVRect(0.1, 0.2, 0.9, 0.7)"), 0);
    std::vector<std::vector<float>> got;
    for (int k = 0; k < 40; ++k) {
        const double step = 0.05 + 0.03 * (k % 4);
        trail->OnUpdate(step);
        std::fprintf(f, "step %.17g\n", step);
        const float a = 0.4f * k, cx = 3.0f * k + 20.0f * std::cos(a), cy = 20.0f * std::sin(a);
        const float x0 = cx - 2.0f * std::sin(a), y0 = cy + 2.0f * std::cos(a);
        const float x1 = cx + 2.0f * std::sin(a), y1 = cy - 2.0f * std::cos(a);
        char push[160];
        std::snprintf(push, sizeof push, "%.9g, %.9g, %.9g, %.9g", x0, y0, x1, y1);
        Run((std::string("trail:push(") + push + ")").c_str());
        for (char* p = push; *p; ++p)
            if (*p == ',') *p = ' ';
        std::fprintf(f, "push %s\ndraw\n", push);
        trail->Draw(0);
        std::vector<Prim<Vertex>> prims = Prims<Vertex>();
        std::vector<float> xyuv;
        for (const Prim<Vertex>& p : prims)
            for (const Vertex& v : p.vertices) xyuv.insert(xyuv.end(), {v.x, v.y, v.u, v.v});
        got.push_back(xyuv);
    }
    std::fclose(f);
    std::string out;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/trail_oracle.py", {path}, &out), 0) << out;
    std::istringstream lines(out);
    size_t drawnAtAll = 0;
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        size_t count = 0;
        words >> count;
        ASSERT_EQ(got[k].size(), count * 4);
        drawnAtAll += count;
        for (size_t i = 0; i < got[k].size(); ++i) {
            double want = 0;
            words >> want;
            EXPECT_NEAR(got[k][i], want, 1e-3 * std::max(1.0, std::fabs(want))) << "value " << i;
        }
    }
    EXPECT_GT(drawnAtAll, 100u);
}
