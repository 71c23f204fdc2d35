// The grid and vector path graphs: neighbours and steps by shape, the
// distance estimates, tie order, and path costs against networkx
// (path_oracle.py) on random grids with walls and random vector graphs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "testing/JBTestSupport.h"

namespace {

using GPG = RUDOGridPathGraph;

JBStrongPtr<RUDOGrid> MakeGrid(int32_t w, int32_t h, uint32_t shape, uint32_t fill = 1) {
    JBStrongPtr<RUDOGrid> g(new RUDOGrid());
    g->Init(w, h, 1, 1);
    g->mShape = shape;
    g->OnResize();
    g->Fill(fill);
    return g;
}

// Runs path_oracle.py on a JSON document; its lines in `out`. The answers
// are kept per document: search modes that share a graph ask about the same
// one, and the oracle's answer for it does not change.
bool RunPathOracle(const std::string& doc, std::string& out) {
    // Keyed by the whole document text and kept for the life of the process. Only a successful run
    // is stored, so a failed one is tried again on the next call. In the grid test the five modes
    // of a trial make two documents, one per value of diag, so Python runs twice for them.
    static std::map<std::string, std::string> answered;
    const auto known = answered.find(doc);
    if (known != answered.end()) {
        out = known->second;
        return true;
    }
    jbtest::TempDir dir;
    if (!jbtest::WriteFileText(dir.file("q.json"), doc)) return false;
    const std::string script = jbtest::SourceRoot() + "/src/rudo-path/tests/path_oracle.py";
    if (jbtest::RunCommand("/usr/bin/python3 " + jbtest::ShellQuote(script) + " < " + jbtest::ShellQuote(dir.file("q.json")),
                           &out) != 0)
        return false;
    answered[doc] = out;
    return true;
}

std::vector<int32_t> PathOf(const RUDOPathFinder& f) {
    std::vector<int32_t> p;
    for (uint32_t i = 0; i < f.GetPathSize(); ++i) p.push_back(f.GetPathEntry(i));
    return p;
}

// The cells a first expansion of `node` reaches, as (column, row) pairs in the order added.
std::vector<std::pair<int, int>> FirstNeighbours(RUDOGrid& grid, int32_t x, int32_t y, uint32_t flags) {
    // Runs a search for one step, then asks the finder about each cell of the grid. The pairs come
    // from that scan, so they are sorted by row and then by column, and expected lists must be
    // written in that order.
    JBStrongPtr<GPG> graph(new GPG());
    graph->SetGrid(&grid);
    JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
    f->SetGraph(graph.Get());
    f->mFlags = flags;
    // No cell has address -5, so the target cannot be met. The limit of 1 below expands the start
    // alone; more would bring in neighbours of neighbours.
    f->Init(grid.GetCellAddr(x, y), -5);
    f->RunSearch(1);
    std::vector<std::pair<int, int>> out;
    for (int32_t yy = 0; yy < grid.mHeight; ++yy)
        for (int32_t xx = 0; xx < grid.mWidth; ++xx)
            if ((xx != x || yy != y) && f->WasReached(grid.GetCellAddr(xx, yy))) out.emplace_back(xx, yy);
    return out;
}

// Each shape is probed from a cell far enough inside that no neighbour falls off the edge, so a
// cell missing from a list is a rule of the shape and not a border effect.
TEST(GridPathGraph, NeighboursByShape) {
    using P = std::vector<std::pair<int, int>>;
    JBStrongPtr<RUDOGrid> rect = MakeGrid(5, 5, RUDOGridSpace::RECT_SHAPE);
    EXPECT_EQ(FirstNeighbours(*rect, 2, 2, 0).size(), 8u);
    EXPECT_EQ(FirstNeighbours(*rect, 2, 2, GPG::NO_DIAGONALS), (P{{2, 1}, {1, 2}, {3, 2}, {2, 3}}));
    JBStrongPtr<RUDOGrid> hex = MakeGrid(5, 6, RUDOGridSpace::HEX_SHAPE);
    const P evenHex{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 3}, {2, 3}, {2, 4}};
    // On an even row the six are the cells two rows up and down in the same column and, one row up
    // and down, columns 1 and 2. The row itself gives none.
    EXPECT_EQ(FirstNeighbours(*hex, 2, 2, GPG::NO_DIAGONALS), (P{{2, 0}, {1, 1}, {2, 1}, {1, 3}, {2, 3}, {2, 4}}))
        << "hexagons ignore NO_DIAGONALS";
    // From odd row 3 the adjacent rows give columns 2 and 3, where even row 2 gave 1 and 2.
    EXPECT_EQ(FirstNeighbours(*hex, 2, 3, 0), (P{{2, 1}, {2, 2}, {3, 2}, {2, 4}, {3, 4}, {2, 5}}))
        << "odd rows: diagonal neighbours one column further right";
    JBStrongPtr<RUDOGrid> diamond = MakeGrid(5, 6, RUDOGridSpace::DIAMOND_SHAPE);
    EXPECT_EQ(FirstNeighbours(*diamond, 2, 2, GPG::NO_DIAGONALS), (P{{1, 1}, {2, 1}, {1, 3}, {2, 3}}));
    EXPECT_EQ(FirstNeighbours(*diamond, 2, 2, 0).size(), 8u);
    JBStrongPtr<RUDOGrid> oblique = MakeGrid(6, 5, RUDOGridSpace::OBLIQUE_SHAPE);
    // Rows are slanted: the cell above (3, 2) is (2, 1) and the one below is (4, 3). With
    // diagonals, row 1 therefore gives columns 1 to 3 and row 3 gives columns 3 to 5, so the grid
    // has to be 6 wide.
    EXPECT_EQ(FirstNeighbours(*oblique, 3, 2, GPG::NO_DIAGONALS), (P{{2, 1}, {2, 2}, {4, 2}, {4, 3}}));
    EXPECT_EQ(FirstNeighbours(*oblique, 3, 2, 0), (P{{1, 1}, {2, 1}, {3, 1}, {2, 2}, {4, 2}, {3, 3}, {4, 3}, {5, 3}}));
    JBStrongPtr<RUDOGrid> axial = MakeGrid(5, 5, RUDOGridSpace::AXIAL_HEX_SHAPE);
    EXPECT_TRUE(FirstNeighbours(*axial, 2, 2, 0).empty());
    // Walls: 0, and hidden cells.
    rect->SetTile(1, 2, 0);
    // The low bits are those of an open tile, but the top bit makes the cell a wall all the same.
    rect->SetTile(3, 2, 0x80000001u);
    EXPECT_EQ(FirstNeighbours(*rect, 2, 2, GPG::NO_DIAGONALS), (P{{2, 1}, {2, 3}}));
}

// From (0, 0) to (3, 4) Manhattan gives 3 + 4 = 7, diagonal takes min(3, 4) = 3 slanted steps and
// 1 straight one, about 5.24, and Euclidean gives the root of 9 + 16, which is 5. The values 3 and
// 99 give 0; other tests use 3 to search without an estimate.
TEST(GridPathGraph, DistanceEstimates) {
    JBStrongPtr<RUDOGrid> rect = MakeGrid(8, 8, RUDOGridSpace::RECT_SHAPE);
    JBStrongPtr<GPG> graph(new GPG());
    graph->SetGrid(rect.Get());
    GPG::Steps st;
    st.horizontal = st.vertical = 1;
    st.diagonal = std::sqrt(2.0f);
    struct Case {
        uint32_t heuristic;
        float want;
    } const cases[] = {{GPG::MANHATTAN_DISTANCE, 7}, {GPG::DIAGONAL_DISTANCE, 3 * std::sqrt(2.0f) + 1},
                       {GPG::EUCLIDEAN_DISTANCE, 5}, {3, 0}, {99, 0}};
    for (const Case& c : cases) {
        st.heuristic = c.heuristic;
        EXPECT_FLOAT_EQ(graph->EstimateDistance(st, RUDOGridCoord(0, 0), RUDOGridCoord(3, 4)), c.want) << c.heuristic;
        EXPECT_FLOAT_EQ(graph->EstimateDistance(st, RUDOGridCoord(3, 4), RUDOGridCoord(0, 0)), c.want) << c.heuristic;
    }
}

// Addresses are column + row * width, so the start (1, 1) is 3, and the route 3, 1, 0 goes up
// first and then left.
TEST(GridPathGraph, TiesWallsAndStartCell) {
    // 2 x 2, start (1, 1), target (0, 0), no estimate: of the equal routes
    // the last neighbour added, row - 1, is expanded first.
    JBStrongPtr<RUDOGrid> g = MakeGrid(2, 2, RUDOGridSpace::RECT_SHAPE);
    JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
    JBStrongPtr<GPG> graph(new GPG());
    graph->SetGrid(g.Get());
    f->SetGraph(graph.Get());
    f->mFlags = GPG::NO_DIAGONALS;
    f->mHeuristic = 3;
    f->Init(3, 0);
    // With -1 the search runs to its end, and it returns false whether or not there is a route.
    // Success can therefore be read only from the path, as the later cases do.
    EXPECT_FALSE(f->RunSearch(-1));
    EXPECT_EQ(PathOf(*f), (std::vector<int32_t>{3, 1, 0}));
    // Diagonals pass between two walls; the start's own tile may be 0.
    g->SetTile(1, 0, 0);
    g->SetTile(0, 1, 0);
    // Only (0, 0) is still open. The one route left is the slanted step from 3 to 0, of cost root
    // 2; with NO_DIAGONALS below there is none.
    g->SetTile(1, 1, 0);
    f->mFlags = 0;
    f->Init(3, 0);
    EXPECT_FALSE(f->RunSearch(-1));
    EXPECT_EQ(PathOf(*f), (std::vector<int32_t>{3, 0}));
    EXPECT_FLOAT_EQ(f->GetPathCost(), std::sqrt(2.0f));
    f->mFlags = GPG::NO_DIAGONALS;
    f->Init(3, 0);
    EXPECT_FALSE(f->RunSearch(-1));
    EXPECT_EQ(f->GetPathSize(), 0u);
    // A target outside the grid is never reached; a grid of no cells adds nothing.
    g->Fill(1);
    // A 2 x 2 grid has addresses 0 to 3, so 4 is the first one past the end.
    f->Init(0, 4);
    EXPECT_FALSE(f->RunSearch(-1));
    EXPECT_EQ(f->GetPathSize(), 0u);
    JBStrongPtr<RUDOGrid> empty(new RUDOGrid());
    graph->SetGrid(empty.Get());
    f->Init(0, 1);
    EXPECT_FALSE(f->RunSearch(-1));
}

// Random grids with 30% walls: costs against networkx.
TEST(GridPathGraph, CostsAgainstNetworkx) {
    JBTEST_REQUIRE_PYTHON("networkx");
    std::mt19937 rng(99);
    // The oracle is not told the heuristic. In the one exact mode each step costs 1 and no
    // estimate bends the order, so cells are reached in order of distance. In the others a cell
    // may first be reached by a longer way and keep that cost, so the result is only held to be no
    // shorter than the oracle's.
    struct Mode {
        bool diagonals;
        uint32_t heuristic;
        bool exact;  // first discovery is optimal: uniform steps, no estimate
    } const modes[] = {{false, 3, true}, {false, GPG::MANHATTAN_DISTANCE, false},
                       {true, GPG::EUCLIDEAN_DISTANCE, false}, {true, 3, false}, {true, GPG::DIAGONAL_DISTANCE, false}};
    for (int trial = 0; trial < 6; ++trial) {
        const int32_t w = 12 + int32_t(rng() % 20), h = 10 + int32_t(rng() % 20);
        JBStrongPtr<RUDOGrid> g = MakeGrid(w, h, RUDOGridSpace::RECT_SHAPE);
        std::ostringstream cells;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t v = (rng() % 10) < 3 ? 0u : 1u + rng() % 3;
                g->SetTile(x, y, v);
                cells << (x || y ? "," : "") << v;
            }
        std::vector<std::pair<int32_t, int32_t>> queries;
        for (int q = 0; q < 25; ++q) {
            int32_t s, t;
            // Draws again until the cell is open, so the grid needs at least one open cell or the
            // loop does not end. Both ends may be the same cell.
            do s = int32_t(rng() % uint32_t(w * h)); while (g->GetTileAtAddr(uint32_t(s)) == 0);
            do t = int32_t(rng() % uint32_t(w * h)); while (g->GetTileAtAddr(uint32_t(t)) == 0);
            queries.emplace_back(s, t);
        }
        for (const Mode& m : modes) {
            std::ostringstream doc;
            doc << "{\"kind\": \"grid\", \"w\": " << w << ", \"h\": " << h << ", \"diag\": "
                << (m.diagonals ? "true" : "false") << ", \"cells\": [" << cells.str() << "], \"queries\": [";
            for (size_t i = 0; i < queries.size(); ++i)
                doc << (i ? "," : "") << "[" << queries[i].first << "," << queries[i].second << "]";
            doc << "]}";
            std::string out;
            ASSERT_TRUE(RunPathOracle(doc.str(), out)) << out;
            std::istringstream lines(out);
            JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
            f->SetGraph(nullptr);
            JBStrongPtr<GPG> graph(new GPG());
            graph->SetGrid(g.Get());
            f->SetGraph(graph.Get());
            f->mFlags = m.diagonals ? 0 : GPG::NO_DIAGONALS;
            f->mHeuristic = m.heuristic;
            for (const auto& q : queries) {
                double want;
                // There is one answer per query, in the same order. It is read before any
                // continue, or later queries would be held against the wrong line. A negative
                // answer means no route.
                ASSERT_TRUE(bool(lines >> want));
                f->Init(q.first, q.second);
                EXPECT_FALSE(f->RunSearch(-1));
                if (want < 0) {
                    EXPECT_EQ(f->GetPathSize(), 0u);
                    continue;
                }
                ASSERT_GT(f->GetPathSize(), 0u) << q.first << " -> " << q.second;
                // The path is made of passable neighbouring cells, and its
                // cost is the sum of its steps.
                const std::vector<int32_t> p = PathOf(*f);
                EXPECT_EQ(p.front(), q.first);
                EXPECT_EQ(p.back(), q.second);
                double sum = 0;
                for (size_t i = 1; i < p.size(); ++i) {
                    const RUDOGridCoord a = g->CellAddrToCoord(p[i - 1]), b = g->CellAddrToCoord(p[i]);
                    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
                    // A step moves at most one column and one row and cannot stay in place. From
                    // (4, 4) to (5, 5) dx + dy is 2, legal only with diagonals, and adds root 2 to
                    // the sum.
                    ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0 && (m.diagonals || dx + dy == 1));
                    EXPECT_NE(g->GetTile(b.x, b.y), 0u);
                    sum += dx + dy == 2 ? std::sqrt(2.0) : 1.0;
                }
                EXPECT_NEAR(f->GetPathCost(), sum, 1e-3);
                if (m.exact) {
                    EXPECT_NEAR(f->GetPathCost(), want, 1e-4) << q.first << " -> " << q.second;
                } else {
                    EXPECT_GE(f->GetPathCost(), want - 1e-4) << q.first << " -> " << q.second;
                }
            }
        }
    }
}

// Lua counts nodes from 1 and C++ from 0, so init(0, 3) starts at node -1. The nodes lie at x = 0,
// 1 and 2 and form the chain 1 - 2 - 3. setNeighbors links both ways unless its third argument is
// false, which removes the link. Once 1 - 2 is cut, node 3 leads only to 2 and to itself, so the
// search for 1 ends without a path.
TEST_F(PathLuaTest, VectorGraph) {
    ASSERT_EQ(Run("v = RUDOVecPathGraph.new() v:reserveNodes(3)\n"
                  "v:setNode(1, 0) v:setNode(2, 1) v:setNode(3, 2)\n"
                  "v:setNeighbors(1, 2) v:setNeighbors(2, 3)\n"
                  "assert(v:areNeighbors(2, 1) and v:areNeighbors(3, 2) and not v:areNeighbors(1, 3))\n"
                  "local x, y, z = v:getNode(2) assert(x == 1 and y == 0 and z == 0)\n"
                  "f = RUDOPathFinder.new() f:setGraph(v) f:setWeight(3) f:init(1, 3)\n"
                  "assert(f:findPath() == false and f:getPathSize() == 3 and f:getPathEntry(2) == 2)\n"
                  "f:init(0, 3) assert(f:findPath() == false and f:getPathSize() == 0, 'node -1 has no neighbours')\n"
                  "v:setNeighbors(1, 2, false) assert(not v:areNeighbors(2, 1))\n"
                  "v:setNeighbors(3, 3) f:init(3, 1) assert(f:findPath() == false and f:getPathSize() == 0)\n"
                  "assert(v:getNodeCount() == 3)\n"),
              0);
    // The total of the three searches above and not of the last one alone, which can reach only
    // nodes 3 and 2. Init does not clear the count.
    EXPECT_EQ(Global<RUDOPathFinder>("f")->GetExpansions(), 5u);
    // Putting the link back restores the chain. Two steps of length 1 at weight 3 cost 2 * 3 = 6.
    ASSERT_EQ(Run("f:init(1, 3) v:setNeighbors(1, 2) f:findPath()"), 0);
    EXPECT_EQ(Global<RUDOPathFinder>("f")->GetPathCost(), 6.0f) << "g of node 3 = 2 x G weight";
    EXPECT_NE(Logged("v:setNode(4, 1)").find("Index 4 is out of acceptable range [1, 3]"), std::string::npos);
    EXPECT_NE(Logged("v:areNeighbors(1, 0)").find("Index 0 is out of acceptable range [1, 3]"), std::string::npos);
    // Reserving 0 drops the nodes, and an access then gets its own message instead of a range. The
    // refused count below leaves the graph empty.
    EXPECT_NE(Logged("v:reserveNodes(0) v:getNode(1)").find("Nothing reserved"), std::string::npos);
    EXPECT_NE(Logged("v:reserveNodes(100000)").find("reserveNodes: count 100000 refused"), std::string::npos);
    EXPECT_EQ(Global<RUDOVecPathGraph>("v")->GetNodeCount(), 0u);
    ASSERT_EQ(Run("v:reserveNodes(2) v:setNode(2, 5, 6, 7) v:reserveNodes(3)\n"
                  "local x, y, z = v:getNode(2) assert(x == 5 and z == 7, 'positions survive')\n"
                  "x = v:getNode(3) assert(x == 0)\n"),
              0);
}

TEST(VecPathGraph, CostsAgainstNetworkx) {
    JBTEST_REQUIRE_PYTHON("networkx");
    std::mt19937 rng(7);
    for (int trial = 0; trial < 8; ++trial) {
        const uint32_t n = 10 + rng() % 40;
        JBStrongPtr<RUDOVecPathGraph> v(new RUDOVecPathGraph());
        ASSERT_TRUE(v->ReserveNodes(n));
        std::ostringstream doc;
        doc << "{\"kind\": \"vec\", \"nodes\": [";
        for (uint32_t i = 0; i < n; ++i) {
            JBMetaVec3D<float> p;
            // Coordinates are quarters, up to 15.75, so a float holds them exactly and the stream
            // prints them in full. The document is written from p and not from the draws, so graph
            // and oracle agree in whatever order the arguments are evaluated.
            p.Init(float(rng() % 64) / 4, float(rng() % 64) / 4, float(rng() % 8) / 4);
            v->SetNode(i, p);
            doc << (i ? "," : "") << "[" << p.x << "," << p.y << "," << p.z << "]";
        }
        doc << "], \"edges\": [";
        bool first = true;
        for (uint32_t e = 0; e < n * 2; ++e) {
            const uint32_t a = rng() % n, b = rng() % n;
            // Pairs with equal ends are dropped, so even the first draw may write nothing. The
            // comma therefore hangs on `first` and not on e. The same pair may be drawn twice.
            if (a == b) continue;
            v->SetNeighbors(a, b, true);
            doc << (first ? "" : ",") << "[" << a << "," << b << "]";
            first = false;
        }
        doc << "], \"queries\": [";
        std::vector<std::pair<int32_t, int32_t>> queries;
        for (int q = 0; q < 20; ++q) {
            queries.emplace_back(int32_t(rng() % n), int32_t(rng() % n));
            doc << (q ? "," : "") << "[" << queries.back().first << "," << queries.back().second << "]";
        }
        doc << "]}";
        std::string out;
        ASSERT_TRUE(RunPathOracle(doc.str(), out)) << out;
        std::istringstream lines(out);
        for (float hWeight : {0.0f, 1.0f}) {
            // Each weight reads the answers from the beginning; a stream shared by both would be
            // at its end for the second.
            std::istringstream again(out);
            JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
            f->SetGraph(v.Get());
            f->mHWeight = hWeight;
            for (const auto& q : queries) {
                double want;
                ASSERT_TRUE(bool(again >> want));
                f->Init(q.first, q.second);
                EXPECT_FALSE(f->RunSearch(-1));
                if (want < 0) {
                    EXPECT_EQ(f->GetPathSize(), 0u);
                    continue;
                }
                ASSERT_GT(f->GetPathSize(), 0u);
                const std::vector<int32_t> p = PathOf(*f);
                double sum = 0;
                for (size_t i = 1; i < p.size(); ++i) {
                    // Each step must be a link of the graph, so the sum below is the length of a
                    // real route. A step from (0, 0, 0) to (3, 4, 0) adds 5.
                    ASSERT_TRUE(v->AreNeighbors(uint32_t(p[i - 1]), uint32_t(p[i])));
                    const JBMetaVec3D<float>&a = v->GetNode(uint32_t(p[i - 1])), &b = v->GetNode(uint32_t(p[i]));
                    sum += std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                                     double(a.z - b.z) * (a.z - b.z));
                }
                EXPECT_NEAR(f->GetPathCost(), sum, 1e-3);
                // A node keeps the cost of its first route, so a path may be
                // longer than the shortest, never shorter.
                EXPECT_GE(f->GetPathCost(), want - 1e-3);
            }
        }
    }
}

}  // namespace
