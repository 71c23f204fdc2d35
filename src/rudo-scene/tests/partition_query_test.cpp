// Partition queries against brute force: random hulls (some empty, flat,
// global or masked) in random level set-ups on each of the three planes;
// every query (point, rect, box, frustum, ray, all) must find exactly the
// hulls a scan of all of them finds, each once. Then the placement rules
// and the fixed visit order of the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "SceneTestHull.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

struct PqLevel {
    float cellSize;
    uint32_t width, height;
};

class PartitionQueryTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        partition = new RUDOPartition;
        partition->Retain();
    }
    void TearDown() override {
        partition->Clear();
        partition->Release();
        for (SceneTestHull* h : hulls) h->Release();
        hulls.clear();
        RudoLuaTest::TearDown();
    }
    SceneTestHull* Make() {
        SceneTestHull* h = new SceneTestHull;
        h->Retain();
        hulls.push_back(h);
        return h;
    }
    void UpdateAll() { RUDONodeMgr::Get()->Update(); }

    // The hulls of the buffer, in order.
    static std::vector<RUDOPartitionHull*> Found(RUDOPartitionResultBuffer& b) {
        std::vector<RUDOPartitionHull*> out;
        for (uint32_t i = 0; i < b.GetCount(); ++i) out.push_back(b.GetResults()[i].mHull);
        return out;
    }

    RUDOPartition* partition = nullptr;
    std::vector<SceneTestHull*> hulls;
};

std::multiset<RUDOPartitionHull*> PqSet(const std::vector<RUDOPartitionHull*>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST_F(PartitionQueryTest, EveryQueryMatchesBruteForceAcrossLevelsAndPlanes) {
    const std::vector<std::vector<PqLevel>> setups = {
        {},                                           // everything oversize
        {{8, 4, 4}},                                  // a grid smaller than the world: cells wrap
        {{4, 64, 64}},                                // a grid covering the world
        {{2, 3, 1}, {8, 1, 5}, {32, 2, 2}},           // thin grids of one row or column
        {{6, 8, 8}, {6, 2, 2}, {20, 4, 4}, {0, 0, 0}},  // equal sizes, and a level with no cells
    };
    std::mt19937 rng(20261215);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const int kHulls = 300;
    for (int h = 0; h < kHulls; ++h) Make();

    int checked = 0;
    for (uint32_t plane = 0; plane < 3; ++plane) {
        for (const auto& setup : setups) {
            partition->Clear();
            partition->SetPlane(plane);
            partition->ReserveLevels(static_cast<uint32_t>(setup.size()));
            for (size_t i = 0; i < setup.size(); ++i)
                partition->SetLevel(static_cast<uint32_t>(i + 1), setup[i].cellSize, setup[i].width, setup[i].height);
            for (SceneTestHull* hull : hulls) {
                hull->mFlags = 0;
                hull->mQueryMask = (rng() % 5 == 0) ? (1u << (rng() % 3)) : 0xFFFFFFFFu;
                float sx = uni(0.1f, 12.0f), sy = uni(0.1f, 12.0f), sz = uni(0.1f, 12.0f);
                int kind = rng() % 20;
                if (kind == 0) sx = sy = sz = 0;             // a point: empty bounds
                if (kind == 1) hull->mFlags = RUDOPartitionHull::FLAGS_PARTITION_GLOBAL;
                JBBox b{{-sx / 2, -sy / 2, -sz / 2}, {sx / 2, sy / 2, sz / 2}};
                if (kind == 2) b.mMax.x = b.mMin.x, b.mMax.y = b.mMin.y, b.mMax.z = b.mMin.z + 1;  // a line
                if (kind == 3) b = JBBox{{-40, -40, -40}, {40, 40, 40}};                      // oversize
                hull->SetPartition(partition);
                hull->Place(b, uni(-60, 60), uni(-60, 60), uni(-60, 60));
            }
            UpdateAll();

            // Brute force: what each hull's place says about it.
            auto inEmpty = [&](SceneTestHull* h) { return partition->IsOnEmptyList(*h); };
            auto global = [&](SceneTestHull* h) { return partition->IsOnGlobalList(*h); };
            RUDOPartitionResultBuffer buffer;
            for (int q = 0; q < 25; ++q) {
                uint32_t queryMask = (q % 7 == 3) ? 2u : 0xFFFFFFFFu;
                auto passes = [&](SceneTestHull* h) { return (h->mQueryMask & queryMask) != 0; };
                // point
                JBMetaVec3D<float> p{uni(-60, 60), uni(-60, 60), uni(-60, 60)};
                if (q % 5 == 0 && !hulls.empty()) p = hulls[rng() % hulls.size()]->GetWorldLoc();
                std::vector<RUDOPartitionHull*> want;
                for (SceneTestHull* h : hulls)
                    if (passes(h) && !inEmpty(h) &&
                        (global(h) || (h->GetWorldBounds().mBox.Contains(p) && h->Inside(p, 0))))
                        want.push_back(h);
                partition->GatherHullsForPoint(buffer, p, ~0u, queryMask);
                EXPECT_EQ(PqSet(Found(buffer)), PqSet(want)) << "point, plane " << plane;
                // rect (given reversed half of the time) and box
                float x0 = uni(-70, 70), x1 = x0 + uni(0, 50), y0 = uni(-70, 70), y1 = y0 + uni(0, 50);
                JBMetaRect<float> rect = (q & 1) ? JBMetaRect<float>{x1, x0, y1, y0} : JBMetaRect<float>{x0, x1, y0, y1};
                want.clear();
                for (SceneTestHull* h : hulls) {
                    if (!passes(h) || inEmpty(h)) continue;
                    JBMetaRect<float> r = h->GetWorldBounds().mBox.GetRect(plane);
                    bool hit = !(r.xMin > x1 || x0 > r.xMax || r.yMin > y1 || y0 > r.yMax);
                    if (global(h) || hit) want.push_back(h);
                }
                partition->GatherHullsInRect(buffer, rect, ~0u, queryMask);
                EXPECT_EQ(PqSet(Found(buffer)), PqSet(want)) << "rect, plane " << plane;
                JBBox box{{x1, y1, uni(-70, 0)}, {x0, y0, uni(0, 70)}};  // reversed on x and y
                JBBox blessed = box;
                blessed.Bless();
                want.clear();
                for (SceneTestHull* h : hulls)
                    if (passes(h) && !inEmpty(h) && (global(h) || h->GetWorldBounds().mBox.Overlap(blessed)))
                        want.push_back(h);
                partition->GatherHullsInBox(buffer, box, ~0u, queryMask);
                EXPECT_EQ(PqSet(Found(buffer)), PqSet(want)) << "box, plane " << plane;
                // frustum: a perspective view from a random point
                JBMatrix4x4 inv;
                inv.Ident();
                float e = uni(5, 40);
                inv.Scale(e, e * 0.75f, uni(5, 60));
                inv.m[3] = uni(-0.05f, 0.05f);  // a slight perspective
                inv.Translate(uni(-50, 50), uni(-50, 50), uni(-50, 50));
                JBFrustum frustum;
                frustum.Init(inv);
                want.clear();
                for (SceneTestHull* h : hulls)
                    if (passes(h) && !inEmpty(h) && (global(h) || !frustum.Cull(h->GetWorldBounds().mBox)))
                        want.push_back(h);
                partition->GatherHullsInFrustum(buffer, frustum, ~0u, queryMask);
                EXPECT_EQ(PqSet(Found(buffer)), PqSet(want)) << "frustum, plane " << plane;
                // ray: by entry distance, equal distances in visit order
                JBMetaVec3D<float> o{uni(-60, 60), uni(-60, 60), uni(-60, 60)};
                JBMetaVec3D<float> d{uni(-1, 1), uni(-1, 1), uni(-1, 1)};
                float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                d.x /= len, d.y /= len, d.z /= len;
                std::vector<std::pair<float, RUDOPartitionHull*>> hits;
                for (SceneTestHull* h : hulls) {
                    float t;
                    if (passes(h) && !inEmpty(h) && h->GetWorldBounds().mBox.IntersectRay(o, d, t))
                        hits.push_back({t, h});
                }
                partition->GatherHullsForRay(buffer, o, d, ~0u, queryMask);
                std::vector<RUDOPartitionHull*> rayWant;
                for (auto& hit : hits) rayWant.push_back(hit.second);
                EXPECT_EQ(PqSet(Found(buffer)), PqSet(rayWant)) << "ray, plane " << plane;
                buffer.Sort(RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
                for (uint32_t i = 1; i < buffer.GetCount(); ++i) {
                    float a, b;
                    buffer.GetResults()[i - 1].mHull->GetWorldBounds().mBox.IntersectRay(o, d, a);
                    buffer.GetResults()[i].mHull->GetWorldBounds().mBox.IntersectRay(o, d, b);
                    EXPECT_LE(a, b);
                }
                // all
                want.clear();
                for (SceneTestHull* h : hulls)
                    if (passes(h)) want.push_back(h);
                partition->GatherHulls(buffer, ~0u, queryMask);
                EXPECT_EQ(PqSet(Found(buffer)), PqSet(want)) << "all, plane " << plane;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 3 * 5 * 25);
}

TEST_F(PartitionQueryTest, PlacementPicksTheSmallestLevelThatHoldsTheHull) {
    partition->ReserveLevels(3);
    partition->SetLevel(1, 10, 4, 4);
    partition->SetLevel(2, 10, 4, 4);  // equal size: level 1 wins
    partition->SetLevel(3, 40, 2, 2);
    struct Case {
        JBBox box;
        int level;  // 1-based level, 0 empty list, -1 oversize
    };
    const Case cases[] = {
        {{{0, 0, 0}, {10, 10, 0}}, 1},     // exactly the cell size
        {{{0, 0, 0}, {10.5f, 1, 0}}, 3},   // a little larger
        {{{0, 0, 0}, {41, 1, 0}}, -1},     // larger than every level
        {{{0, 0, 0}, {0, 0, 5}}, 0},       // no extent in the plane
        {{{3, 3, 3}, {3, 3, 3}}, 0},       // a single point
    };
    for (const Case& c : cases) {
        SceneTestHull* h = Make();
        h->SetPartition(partition);
        h->Place(c.box, 0, 0, 0);
        if (c.level > 0) {
            EXPECT_EQ(h->mLevel, &partition->GetLevel(c.level - 1));
        } else {
            EXPECT_EQ(h->mLevel, nullptr);
            EXPECT_EQ(partition->IsOnEmptyList(*h), c.level == 0);
            EXPECT_EQ(partition->IsOnOversizeList(*h), c.level == -1);
        }
    }
}

TEST_F(PartitionQueryTest, PrioritiesInterfaceMasksAndHooks) {
    SceneTestHull* a = Make();
    SceneTestHull* b = Make();
    SceneTestHull* c = Make();
    c->mPriority = 77;
    b->mInterfaceType = 9999;
    a->SetPartition(partition);
    b->SetPartition(partition);
    c->SetPartition(partition);
    EXPECT_EQ(a->mPriority, 0);
    EXPECT_EQ(b->mPriority, 1);
    EXPECT_EQ(c->mPriority, 77);
    EXPECT_EQ(a->mInterfaceMask, 1u);
    EXPECT_EQ(b->mInterfaceMask, 2u);
    EXPECT_EQ(partition->GetInterfaceMask(9999), 2u);
    EXPECT_EQ(partition->GetInterfaceMask(12345), 0u);
    // 32 bits at most: a 33rd interface type is refused.
    for (uint32_t t = 0; t < 30; ++t) partition->AffirmInterfaceMask(50000 + t);
    SceneTestHull* d = Make();
    d->mInterfaceType = 70000;
    d->SetPartition(partition);
    EXPECT_EQ(d->GetPartition(), nullptr);
}

TEST_F(PartitionQueryTest, WithSortNoneTheOrderIsLevelsThenOversizeThenGlobalThenEmpty) {
    partition->ReserveLevels(2);
    partition->SetLevel(1, 4, 8, 8);
    partition->SetLevel(2, 16, 2, 2);
    SceneTestHull* big = Make();       // level 2
    SceneTestHull* global = Make();    // global list
    SceneTestHull* huge = Make();      // oversize
    SceneTestHull* small = Make();     // level 1
    SceneTestHull* empty = Make();     // empty list
    SceneTestHull* order[] = {big, global, huge, small, empty};
    for (SceneTestHull* h : order) h->SetPartition(partition);
    global->mFlags = RUDOPartitionHull::FLAGS_PARTITION_GLOBAL;
    big->Place(JBBox{{-5, -5, 0}, {5, 5, 0}}, 0, 0, 0);
    global->Place(JBBox{{-1, -1, 0}, {1, 1, 0}}, 0, 0, 0);
    huge->Place(JBBox{{-50, -50, 0}, {50, 50, 0}}, 0, 0, 0);
    small->Place(JBBox{{-1, -1, 0}, {1, 1, 0}}, 0, 0, 0);
    empty->Place(JBBox{{0, 0, 0}, {0, 0, 0}}, 0, 0, 0);
    RUDOPartitionResultBuffer buffer;
    partition->GatherHulls(buffer, ~0u, ~0u);
    EXPECT_EQ(Found(buffer), (std::vector<RUDOPartitionHull*>{small, big, huge, global, empty}));
    partition->GatherHullsInRect(buffer, {-1000, 1000, -1000, 1000}, ~0u, ~0u);
    EXPECT_EQ(Found(buffer), (std::vector<RUDOPartitionHull*>{small, big, huge, global}));
    // A hull exactly touching the rect's edge is found by rect and box.
    partition->GatherHullsInRect(buffer, {1, 3, 1, 3}, ~0u, ~0u);
    EXPECT_EQ(PqSet(Found(buffer)), PqSet({small, big, huge, global}));
    partition->GatherHullsInBox(buffer, JBBox{{5, 5, 0}, {6, 6, 0}}, ~0u, ~0u);
    EXPECT_EQ(PqSet(Found(buffer)), PqSet({big, huge, global}));
    // A query mask of 0 finds nothing; a hull with mask 0 is never found.
    EXPECT_EQ(partition->GatherHulls(buffer, ~0u, 0), 0u);
    small->mQueryMask = 0;
    partition->GatherHulls(buffer, ~0u, ~0u);
    EXPECT_EQ(PqSet(Found(buffer)), PqSet({big, huge, global, empty}));
    // Changing the plane parks every hull on the empty list until its update.
    partition->SetPlane(RUDOPartition::PLANE_XZ);
    EXPECT_TRUE(partition->IsOnEmptyList(*big));
    EXPECT_EQ(partition->GatherHullsInRect(buffer, {-1000, 1000, -1000, 1000}, ~0u, ~0u), 0u);
    UpdateAll();
    EXPECT_FALSE(partition->IsOnEmptyList(*big));
}

TEST_F(PartitionQueryTest, PointQueryOnAOneCellWideLevelFindsTheHullOnce) {
    partition->ReserveLevels(1);
    partition->SetLevel(1, 10, 1, 1);
    SceneTestHull* h = Make();
    h->SetPartition(partition);
    h->Place(JBBox{{-2, -2, 0}, {2, 2, 0}}, 5, 5, 0);
    RUDOPartitionResultBuffer buffer;
    EXPECT_EQ(partition->GatherHullsForPoint(buffer, {5, 5, 0}, ~0u, ~0u), 1u);
    // A rect larger than the whole grid visits each cell once.
    EXPECT_EQ(partition->GatherHullsInRect(buffer, {-500, 500, -500, 500}, ~0u, ~0u), 1u);
}

TEST_F(PartitionQueryTest, MovingBetweenPartitionsRemovesBeforeInserting) {
    struct Hooked : RUDOPartition {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void OnInsertHull(RUDOPartitionHull&) override { log->push_back(name + "+"); }
        void OnRemoveHull(RUDOPartitionHull&) override { log->push_back(name + "-"); }
    };
    std::vector<std::string> log;
    Hooked* a = new Hooked;
    Hooked* b = new Hooked;
    a->Retain();
    b->Retain();
    a->log = b->log = &log;
    a->name = "a";
    b->name = "b";
    SceneTestHull* h = Make();
    h->SetPartition(a);
    h->SetPartition(b);
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
    h->SetPartition(nullptr);
    a->Release();
    b->Release();
}

TEST_F(PartitionQueryTest, ALevelWithoutCellsHoldsNoHull) {
    partition->ReserveLevels(2);
    partition->SetLevel(1, 100, 0, 0);  // a cell size but no cells
    SceneTestHull* h = Make();
    h->SetPartition(partition);
    h->Place(JBBox{{-2, -2, 0}, {2, 2, 0}}, 1, 1, 0);
    EXPECT_EQ(h->mLevel, nullptr);
    EXPECT_TRUE(partition->IsOnOversizeList(*h));
    RUDOPartitionResultBuffer buffer;
    EXPECT_EQ(partition->GatherHullsForPoint(buffer, {1, 1, 0}, ~0u, ~0u), 1u);
    EXPECT_EQ(partition->GatherHullsInRect(buffer, {0, 2, 0, 2}, ~0u, ~0u), 1u);
    // A level number beyond the reserved ones changes nothing.
    EXPECT_FALSE(partition->SetLevel(3, 10, 4, 4));
    EXPECT_EQ(partition->GetLevelCount(), 2u);
}

// Within a cell the unsorted order is the order the hulls joined it: a hull
// that moves to another cell, or leaves the partition, and comes back goes
// to the end, and the rest keep their order, however many have left (the
// cell squeezes out the places they left behind). A model of lists, one per
// cell plus the empty list, is kept beside random moves.
TEST_F(PartitionQueryTest, UnsortedOrderIsTheOrderHullsJoinedTheirCell) {
    partition->ReserveLevels(1);
    partition->SetLevel(1, 10, 4, 1);  // the hulls go to cells 1 (x in [10, 20)) and 2
    constexpr int kHulls = 60;
    for (int i = 0; i < kHulls; ++i) Make();
    std::vector<std::vector<RUDOPartitionHull*>> model(3);  // cell 1, cell 2, out of the partition
    auto place = [&](SceneTestHull* h, int cell, float jitter) {
        h->Place(JBBox{{-1, -1, 0}, {1, 1, 0}}, static_cast<float>(cell * 10) + 12.0f + jitter, 5, 0);
    };
    auto where = [&](RUDOPartitionHull* h) {
        for (int k = 0; k < 3; ++k)
            if (std::find(model[k].begin(), model[k].end(), h) != model[k].end()) return k;
        return -1;
    };
    for (SceneTestHull* h : hulls) model[2].push_back(h);
    std::mt19937 rng(38);
    RUDOPartitionResultBuffer buffer;
    for (int step = 0; step < 1500; ++step) {
        SceneTestHull* h = hulls[rng() % kHulls];
        // Mostly moves between the two cells, so that one cell loses most of
        // its hulls now and then.
        int target = static_cast<int>(rng() % 7);
        target = target < 3 ? 0 : target < 6 ? 1 : 2;
        int from = where(h);
        if (target == from) {
            if (from != 2) place(h, from, static_cast<float>(rng() % 5));  // within the cell: no change
        } else if (target == 2) {
            h->SetPartition(nullptr);
        } else {
            if (from == 2) h->SetPartition(partition);
            place(h, target, static_cast<float>(rng() % 5));
        }
        if (target != from) {
            auto& old = model[from];
            old.erase(std::find(old.begin(), old.end(), h));
            model[target].push_back(h);
        }
        std::vector<RUDOPartitionHull*> expected = model[0];
        expected.insert(expected.end(), model[1].begin(), model[1].end());
        partition->GatherHulls(buffer, ~0u, ~0u);
        ASSERT_EQ(Found(buffer), expected) << "step " << step;
        partition->GatherHullsInRect(buffer, {0, 40, 0, 10}, ~0u, ~0u);
        ASSERT_EQ(Found(buffer), expected) << "step " << step;
    }
    // Taking every hull out of a cell, one by one in the middle of a walk
    // over it, leaves the cell empty and usable.
    partition->Clear();
    partition->GatherHulls(buffer, ~0u, ~0u);
    EXPECT_EQ(buffer.GetCount(), 0u);
    for (SceneTestHull* h : hulls) EXPECT_EQ(h->mCell, nullptr);
    hulls[0]->SetPartition(partition);
    place(hulls[0], 1, 0);
    partition->GatherHulls(buffer, ~0u, ~0u);
    EXPECT_EQ(Found(buffer), (std::vector<RUDOPartitionHull*>{hulls[0]}));
}
