// What the path classes do for their script faces without Lua: the check a
// navigation mesh build makes of each polygon path (the first vertex whose x
// or y is not finite; z is not read), a path's vertices in either space, an
// influence walker's configuration by index and a finder's graph of a grid.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-path/KESPPolyPath.h"
#include "rudo-path/PWInfluenceMap.h"
#include "rudo-path/tests/PathTestSupport.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

class PathOpsTest : public PathLuaTest {
protected:
    void SetUp() override {
        PathLuaTest::SetUp();
        RUDONodeMgr::Affirm();
    }
};

}  // namespace

TEST(PathOps, FindNonFiniteVertNamesTheFirst) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<JBMetaVec3D<float>> verts;
        bool found;
        uint32_t index;
    } cases[] = {
        {{}, false, 0},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, nan}}, false, 0},  // z is not a coordinate of the face
        {{{0, 0, 0}, {1, nan, 0}, {inf, 1, 0}}, true, 1},
        {{{-inf, 0, 0}}, true, 0},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, inf, 0}}, true, 3},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        JBStrongPtr<KESPPolyPath> p(new KESPPolyPath());
        ASSERT_TRUE(p->Reserve(uint32_t(cases[i].verts.size())));
        for (uint32_t v = 0; v < cases[i].verts.size(); ++v) p->SetVert(v, cases[i].verts[v]);
        uint32_t index = 99;
        EXPECT_EQ(p->FindNonFiniteVert(index), cases[i].found) << i;
        if (cases[i].found) EXPECT_EQ(index, cases[i].index) << i;
    }
}

// A path's vertices in its own space or through its placement.
TEST_F(PathOpsTest, GetVertsLocalOrWorld) {
    JBStrongPtr<KESPPolyPath> p(new KESPPolyPath());
    p->InitRect(0, 0, 1, 2, 1);
    p->SetLoc(10, 20, 0);
    p->ScheduleUpdate();
    p->ProcessUpdate();
    const std::vector<JBMetaVec3D<float>> local = p->GetVerts(false), world = p->GetVerts(true);
    ASSERT_EQ(local.size(), p->GetVertCount());
    ASSERT_EQ(world.size(), local.size());
    ASSERT_GT(local.size(), 0u);
    for (size_t i = 0; i < local.size(); ++i) {
        EXPECT_EQ(local[i].x, p->GetVert(uint32_t(i)).x);
        EXPECT_EQ(local[i].y, p->GetVert(uint32_t(i)).y);
        EXPECT_FLOAT_EQ(world[i].x, local[i].x + 10);
        EXPECT_FLOAT_EQ(world[i].y, local[i].y + 20);
    }
}

// A walker's configuration by index; past the last (or wrapped from 0)
// nothing changes.
TEST_F(PathOpsTest, InfluenceWalkerSetMapByIndex) {
    JBStrongPtr<PWInfluenceMapWalker> w(new PWInfluenceMapWalker());
    w->mConfigs.resize(2);
    JBStrongPtr<PWInfluenceMap> map(new PWInfluenceMap());
    const struct {
        uint64_t index;
        bool withMap;
        bool set;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {uint64_t(0) - 1, true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(w->SetMap(c.index, c.withMap ? map.Get() : nullptr, 2, 3, 4), c.set) << c.index;
        if (!c.set) continue;
        const PWInfluenceMapWalkerConfig& k = w->mConfigs[c.index];
        EXPECT_EQ(k.map.Get(), c.withMap ? map.Get() : nullptr) << c.index;
        EXPECT_EQ(k.weight, 2.0f);
        EXPECT_EQ(k.offset, 3.0f);
        EXPECT_EQ(k.scale, 4.0f);
    }
    EXPECT_EQ(w->mConfigs.size(), 2u);
}

// A grid searched through a grid graph of the finder's own; none clears it.
TEST_F(PathOpsTest, SetGridGraphWrapsTheGrid) {
    JBStrongPtr<RUDOPathFinder> finder(new RUDOPathFinder());
    JBStrongPtr<RUDOGrid> grid(new RUDOGrid());
    finder->SetGridGraph(grid.Get());
    RUDOGridPathGraph* graph = dynamic_cast<RUDOGridPathGraph*>(finder->GetGraph());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetGrid(), grid.Get());
    finder->SetGridGraph(nullptr);
    EXPECT_EQ(finder->GetGraph(), nullptr);
}
