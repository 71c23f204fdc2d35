// The path grid: sections kept equal to the 4-connected regions of each
// code (and links to their adjacency) through random tile changes, the
// documented joins and splits, reachability, sight against an exact oracle
// (sight_oracle.py), seeable cells, and the 2 x 2 agent's paths.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-path/PWPathGrid.h"
#include "testing/JBTestSupport.h"

namespace {

// Checks the sections against regions found by a plain breadth-first walk.
::testing::AssertionResult SectionsMatchRegions(PWPathGrid& g) {
    const int32_t w = g.GetWidth(), h = g.GetHeight();
    // One entry per cell, at x + y * w. -1 means not yet visited and stays on walls, which the
    // second pass skips by it.
    std::vector<int> region(size_t(w * h), -1);
    int regions = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (g.GetCode(x, y) == 0) {
                if (g.GetSectionId(x, y) != 0)
                    return ::testing::AssertionFailure() << "wall (" << x << ", " << y << ") has a section";
                continue;
            }
            if (region[size_t(x + y * w)] >= 0) continue;
            // Each open cell not yet in a region starts a new one and spreads to neighbours of the
            // same code. Cells are taken from the back of the list; the order of visits does not
            // change which cells belong together.
            std::vector<std::pair<int32_t, int32_t>> todo{{x, y}};
            region[size_t(x + y * w)] = regions;
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                const int32_t nx[4] = {cx + 1, cx - 1, cx, cx}, ny[4] = {cy, cy, cy + 1, cy - 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                    if (g.GetCode(nx[k], ny[k]) != g.GetCode(x, y) || region[size_t(nx[k] + ny[k] * w)] >= 0) continue;
                    // Marked when pushed and not when taken, so a cell with several neighbours in
                    // the region is listed once.
                    region[size_t(nx[k] + ny[k] * w)] = regions;
                    todo.push_back({nx[k], ny[k]});
                }
            }
            ++regions;
        }
    // Both directions are needed. idOfRegion finds a region whose cells carry two ids, as after a
    // missed join; regionOfId finds one id on two regions, as after a missed split.
    std::map<int, int32_t> idOfRegion;
    std::map<int32_t, int> regionOfId;
    std::set<std::pair<int32_t, int32_t>> wantLinks;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int r = region[size_t(x + y * w)];
            if (r < 0) continue;
            const int32_t id = g.GetSectionId(x, y);
            PWPathSection* s = g.GetSection(id);
            if (!s || s->code != g.GetCode(x, y))
                return ::testing::AssertionFailure() << "cell (" << x << ", " << y << ") has a dead or wrong section " << id;
            if (idOfRegion.count(r) && idOfRegion[r] != id)
                return ::testing::AssertionFailure() << "a region has two sections";
            if (regionOfId.count(id) && regionOfId[id] != r)
                return ::testing::AssertionFailure() << "two regions share section " << id;
            idOfRegion[r] = id;
            regionOfId[id] = r;
            // Looking right and down meets each pair of adjacent cells once. Open neighbours in
            // different regions have different codes, since equal codes would have been flooded
            // together. The smaller id goes first, so 7 beside 3 and 3 beside 7 both give (3, 7).
            if (x + 1 < w && region[size_t(x + 1 + y * w)] >= 0 && region[size_t(x + 1 + y * w)] != r)
                wantLinks.insert({std::min(id, g.GetSectionId(x + 1, y)), std::max(id, g.GetSectionId(x + 1, y))});
            if (y + 1 < h && region[size_t(x + (y + 1) * w)] >= 0 && region[size_t(x + (y + 1) * w)] != r)
                wantLinks.insert({std::min(id, g.GetSectionId(x, y + 1)), std::max(id, g.GetSectionId(x, y + 1))});
        }
    // Finds sections left over without a cell, which the walk over the cells cannot see.
    if (g.GetSectionCount() != uint32_t(regions))
        return ::testing::AssertionFailure() << g.GetSectionCount() << " sections for " << regions << " regions";
    std::set<std::pair<int32_t, int32_t>> links;
    // A link listed by both of its sections folds into one entry here, to compare with wantLinks.
    for (const auto& [id, r] : regionOfId)
        for (PWPathSection* n : g.GetSection(id)->neighbours) links.insert({std::min(id, n->id), std::max(id, n->id)});
    if (links != wantLinks) return ::testing::AssertionFailure() << links.size() << " links, want " << wantLinks.size();
    return ::testing::AssertionSuccess();
}

// One SetTile may join up to four sections through the changed cell or cut one into as many as
// four pieces. The whole grid is checked after each change, so a failure names the change that
// caused it.
TEST(PathGrid, SectionsFollowRandomTileChanges) {
    std::mt19937 rng(4242);
    for (int trial = 0; trial < 400; ++trial) {
        JBStrongPtr<PWPathGrid> g(new PWPathGrid());
        const int32_t w = 2 + int32_t(rng() % 11), h = 2 + int32_t(rng() % 11);
        ASSERT_TRUE(g->Init(uint32_t(w), uint32_t(h), 1, 1));
        const uint32_t codes = 1 + rng() % 3;
        const int changes = 40 + int(rng() % 110);
        for (int k = 0; k < changes; ++k) {
            const int32_t x = int32_t(rng() % uint32_t(w)), y = int32_t(rng() % uint32_t(h));
            // Runs from 0 to `codes`, so walls are drawn too: about half the changes with one
            // code, a quarter with three.
            const uint32_t code = rng() % (codes + 1);
            const int32_t id = g->SetTile(x, y, code);
            ASSERT_EQ(id, g->GetSectionId(x, y));
            ASSERT_TRUE(SectionsMatchRegions(*g)) << "trial " << trial << " change " << k;
        }
    }
}

TEST(PathGrid, SectionTableGrowsWhenFull) {
    // A checkerboard of one code has a section per cell: more than 4096.
    JBStrongPtr<PWPathGrid> g(new PWPathGrid());
    // Of the 10000 cells the 5000 with even x + y are set. No two of them share an edge, so each
    // is a section by itself.
    ASSERT_TRUE(g->Init(100, 100, 1, 1));
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            if ((x + y) % 2 == 0) g->SetTile(x, y, 1);
    EXPECT_EQ(g->GetSectionCount(), 5000u);
    EXPECT_TRUE(SectionsMatchRegions(*g));
    // Filling the gaps joins them all, through merges and floods.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) g->SetTile(x, y, 1);
    EXPECT_EQ(g->GetSectionCount(), 1u);
    EXPECT_TRUE(SectionsMatchRegions(*g));
    // A second init frees them.
    ASSERT_TRUE(g->Init(4, 4, 1, 1));
    EXPECT_EQ(g->GetSectionCount(), 0u);
    // 2^20 by 2^20 is 2^40 cells, more than 32 bits can count, and Init refuses by returning
    // false.
    EXPECT_FALSE(g->Init(1u << 20, 1u << 20, 1, 1));
}

TEST_F(PathLuaTest, JoinsSplitsAndQueries) {
    RUDORegisterLuaClasses<PWPathGrid>();
    // Lua coordinates start at 1. Closing (3, 2) cuts row 2 into columns 1-2 and 4-5, of which at
    // most one keeps the old id. Cell numbers from getSeeableCells also start at 1: (1, 2) is 1 +
    // 5 = 6. The last call has pass flags 3, which match code 1 (flag 1) and code 2 (flag 2), so
    // from (2, 2) it lists 6, 7 and 8; the rows beside it hold walls and the unregistered code 7.
    ASSERT_EQ(Run("p = PWPathGrid.new() p:init(5, 3, 1, 1)\n"
                  "p:registerTileType(1, 1, 1) p:registerTileType(2, 2, 1)\n"
                  "local a = p:setTile(1, 2, 1) local b = p:setTile(3, 2, 1)\n"
                  "assert(a ~= b and a ~= 0 and b ~= 0)\n"
                  "assert(p:setTile(1, 2, 1) == a, 'same code: same section, nothing changes')\n"
                  "local j = p:setTile(2, 2, 1) assert(p:getSectionId(1, 2) == j and p:getSectionId(3, 2) == j)\n"
                  "p:setTile(4, 2, 1) p:setTile(5, 2, 1)\n"
                  "local before = p:getSectionId(1, 2)\n"
                  "assert(p:setTile(3, 2, 0) == 0)\n"
                  "local l, r = p:getSectionId(1, 2), p:getSectionId(5, 2)\n"
                  "assert(l ~= r and l ~= 0 and r ~= 0 and (l ~= before or r ~= before))\n"
                  "assert(p:isReachable(1, 2, 2, 2) and not p:isReachable(1, 2, 5, 2))\n"
                  "assert(p:isReachable(1, 2, 3, 2, 0xFFFFFFFF, 0xFFFFFFFF, true), 'a wall next to the region')\n"
                  "assert(not p:isReachable(1, 2, 3, 2), 'but not the wall itself')\n"
                  "p:setTile(3, 2, 2) assert(p:isReachable(1, 2, 5, 2), 'code 2 bridges them')\n"
                  "assert(not p:isReachable(1, 2, 5, 2, 1), 'unless its pass flags fail')\n"
                  "assert(p:isTileBlocked(3, 2, 1) and not p:isTileBlocked(3, 2, 2) and p:isTileBlocked(9, 9))\n"
                  "p:setTile(3, 1, 7) assert(p:isTileBlocked(3, 1), 'an unregistered code passes no test')\n"
                  "assert(p:getTile(3, 2) == 2 and p:getTile(0, 0) == 0 and p:getSectionId(6, 1) == 0)\n"
                  "assert(p:setTile(6, 1, 1) == 0 and p:setTile(0, 1, 1) == 0, 'outside: ignored')\n"
                  "assert(p:getCodeGrid():getTile(3, 2) == 2 and p:getSectionGrid():getTile(3, 2) == p:getSectionId(3, 2))\n"
                  "local seen = p:getSeeableCells(1, 2, 0, 1, 1) assert(#seen == 1 and seen[1] == 6)\n"
                  "assert(#p:getSeeableCells(1, 2, 2) == 1, 'pass and team default to 0: only the centre')\n"
                  "seen = p:getSeeableCells(2, 2, 1, 3, 1)\n"
                  "assert(#seen == 3 and seen[1] == 6 and seen[2] == 7 and seen[3] == 8, table.concat(seen, ' '))\n"),
              0);
}

TEST(PathGrid, SightAgainstTheExactOracle) {
    JBTEST_REQUIRE_PYTHON("fractions");
    std::mt19937 rng(31);
    jbtest::TempDir dir;
    for (int trial = 0; trial < 4; ++trial) {
        const int32_t w = 20 + int32_t(rng() % 20), h = 15 + int32_t(rng() % 20);
        JBStrongPtr<PWPathGrid> g(new PWPathGrid());
        ASSERT_TRUE(g->Init(uint32_t(w), uint32_t(h), 1, 1));
        g->RegisterTileType(1, 1, 1);
        g->RegisterTileType(2, 2, 1);  // fails pass flag 1: blocked like a wall
        std::ostringstream map;
        map << w << " " << h << "\n";
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t r = rng() % 100;
                const uint32_t code = r < 8 ? 0 : r < 12 ? 2 : 1;
                g->SetTile(x, y, code);
                // The oracle's map knows open and blocked alone. Code 2 is written as a wall
                // because the queries ask with pass flag 1, which its flag 2 does not match.
                map << (code == 1 ? '.' : '#');
            }
            map << "\n";
        }
        std::vector<std::array<int32_t, 4>> queries;
        for (int q = 0; q < 400; ++q) {
            // The first cell runs from -1 to w and from -1 to h, so some views begin one cell
            // outside the grid; the second lies inside.
            queries.push_back({int32_t(rng() % uint32_t(w + 2)) - 1, int32_t(rng() % uint32_t(h + 2)) - 1,
                               int32_t(rng() % uint32_t(w)), int32_t(rng() % uint32_t(h))});
            map << queries.back()[0] << " " << queries.back()[1] << " " << queries.back()[2] << " " << queries.back()[3]
                << "\n";
        }
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("map.txt"), map.str()));
        std::string out;
        ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-path/tests/sight_oracle.py", {dir.file("map.txt")},
                                    &out),
                  0)
            << out;
        std::istringstream lines(out);
        int checked = 0, seen = 0;
        for (const auto& q : queries) {
            std::string want;
            ASSERT_TRUE(bool(lines >> want));
            // Skipped only after its word is read, so the answers stay in step with the queries.
            if (want == "tie") continue;
            const bool got = g->IsSeeable(q[0], q[1], q[2], q[3], 1, 1);
            EXPECT_EQ(got, want == "1") << q[0] << "," << q[1] << " -> " << q[2] << "," << q[3];
            ++checked;
            seen += got;
        }
        // Keeps the test from passing on nothing: more than 250 of the 400 pairs must be decided,
        // and both seen and unseen ones must be among them.
        EXPECT_GT(checked, 250);
        EXPECT_GT(seen, 20);
        EXPECT_LT(seen, checked);
    }
}

// The line between (0, 0) and (1, 1) runs through the corner they share with (1, 0) and (0, 1).
// These two are closed one after the other: one open side is enough to see past, two walls block
// the view.
TEST(PathGrid, SightThroughCorners) {
    JBStrongPtr<PWPathGrid> g(new PWPathGrid());
    ASSERT_TRUE(g->Init(3, 3, 1, 1));
    g->RegisterTileType(1, 1, 1);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) g->SetTile(x, y, 1);
    EXPECT_TRUE(g->IsSeeable(0, 0, 1, 1, 1, 1));
    g->SetTile(1, 0, 0);
    EXPECT_TRUE(g->IsSeeable(0, 0, 1, 1, 1, 1)) << "one side of the corner open";
    g->SetTile(0, 1, 0);
    EXPECT_FALSE(g->IsSeeable(0, 0, 1, 1, 1, 1)) << "a diagonal gap between two walls";
    EXPECT_TRUE(g->IsSeeable(2, 2, 2, 2, 0, 0)) << "the same cell, whatever the flags";
}

// A path entry is the agent's cell with the lowest column and row; the agent also covers the next
// column and the next row. Start 4 is (4, 0) and covers columns 4-5 of rows 0-1. No tile type is
// registered here, so the search takes code 1 as open without pass flags.
TEST(PathGrid, TwoByTwoAgentPaths) {
    JBStrongPtr<PWPathGrid> g(new PWPathGrid());
    ASSERT_TRUE(g->Init(6, 4, 1, 1));
    // Rows 0-1 open across, rows 2-3 open only at columns 0-1: a 2-wide L.
    for (int32_t x = 0; x < 6; ++x) {
        g->SetTile(x, 0, 1);
        g->SetTile(x, 1, 1);
    }
    g->SetTile(0, 2, 1);
    g->SetTile(1, 2, 1);
    g->SetTile(0, 3, 1);
    g->SetTile(1, 3, 1);
    JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
    f->SetGraph(g.Get());
    f->Init(4, 2 * 6);
    EXPECT_FALSE(f->RunSearch(-1));
    std::vector<int32_t> path;
    for (uint32_t i = 0; i < f->GetPathSize(); ++i) path.push_back(f->GetPathEntry(i));
    // The agent goes left along row 0 and then down column 0. At 6, which is (0, 1), it covers
    // rows 1 and 2, so (0, 2) and (1, 2) both have to be open.
    EXPECT_EQ(path, (std::vector<int32_t>{4, 3, 2, 1, 0, 6, 12}));
    // A one-cell-wide corridor has no path.
    g->SetTile(1, 2, 0);
    // Column 0 stays open down to row 3, but a square at the target (0, 2) now covers two walls.
    g->SetTile(1, 3, 0);
    f->Init(4, 2 * 6);
    EXPECT_FALSE(f->RunSearch(-1));
    EXPECT_EQ(f->GetPathSize(), 0u);
}

}  // namespace
