// The path finder: its search order against a literal model of the open
// list (a singly linked list scanned and relinked as the finder's contract
// says) on random graphs full of ties, budgets, the finished and no-path
// states, terrain masks and costs, and the finder and terrain deck as
// scripts see them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PathTestSupport.h"
#include "jb-core/JBStrongPtr.h"

namespace {

struct Edge {
    int32_t to;
    float cost, estimate;
};

// A graph of adjacency lists; it records the order of its expansions.
class ListGraph : public RUDOPathGraph {
public:
    std::vector<std::vector<Edge>> edges;
    std::vector<int32_t> expanded;
    void ExpandNode(RUDOPathFinder& finder, int32_t node) override {
        expanded.push_back(node);
        if (node < 0 || size_t(node) >= edges.size()) return;
        for (const Edge& e : edges[size_t(node)])
            if (!finder.WasReached(e.to)) finder.AddCandidate(e.to, e.cost, e.estimate);
    }
};

// The literal model: a singly linked open list with front insertion, a
// front-to-back scan keeping the first strictly smaller f, relinking in
// reverse, and a closed list; reached = in either list.
struct LiteralResult {
    std::vector<int32_t> expanded, path;
    float cost = 0;
};

LiteralResult RunLiteral(const std::vector<std::vector<Edge>>& edges, int32_t start, int32_t target) {
    struct S {
        int32_t node, parent;
        float g, f;
        S* next;
    };
    std::vector<S*> all;
    S* open = nullptr;
    S* closed = nullptr;
    S* current = nullptr;
    auto reached = [&](int32_t n) {
        for (S* s = open; s; s = s->next)
            if (s->node == n) return true;
        for (S* s = closed; s; s = s->next)
            if (s->node == n) return true;
        return false;
    };
    auto add = [&](int32_t n, float cost, float est) {
        S* s = new S{n, current ? int32_t(std::find(all.begin(), all.end(), current) - all.begin()) : -1,
                     (current ? current->g : 0.0f) + cost, 0, open};
        s->f = s->g + est;
        open = s;
        all.push_back(s);
    };
    LiteralResult r;
    add(start, 0, 0);
    while (open) {
        S* best = open;
        for (S* s = open->next; s; s = s->next)
            if (s->f < best->f) best = s;
        current = best;
        if (best->node == target) {
            for (int32_t i = int32_t(std::find(all.begin(), all.end(), best) - all.begin()); i >= 0; i = all[size_t(i)]->parent)
                r.path.insert(r.path.begin(), all[size_t(i)]->node);
            r.cost = best->g;
            break;
        }
        S* relinked = nullptr;
        for (S* s = open; s;) {
            S* next = s->next;
            if (s == best) {
                s->next = closed;
                closed = s;
            } else {
                s->next = relinked;
                relinked = s;
            }
            s = next;
        }
        open = relinked;
        r.expanded.push_back(best->node);
        if (best->node >= 0 && size_t(best->node) < edges.size())
            for (const Edge& e : edges[size_t(best->node)])
                if (!reached(e.to)) add(e.to, e.cost, e.estimate);
    }
    for (S* s : all) delete s;
    return r;
}

TEST(PathFinder, SearchOrderMatchesTheLiteralListModel) {
    std::mt19937 rng(12345);
    int withPath = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const int n = 2 + int(rng() % 40);
        JBStrongPtr<ListGraph> graph(new ListGraph());
        graph->edges.resize(size_t(n));
        const int degree = 1 + int(rng() % 5);
        for (int a = 0; a < n; ++a)
            for (int k = 0; k < degree; ++k) {
                // Few distinct values: f ties everywhere.
                graph->edges[size_t(a)].push_back(
                    Edge{int32_t(rng() % uint32_t(n)), float(rng() % 3), float(rng() % 3) * 0.5f});
            }
        const int32_t start = int32_t(rng() % uint32_t(n)), target = int32_t(rng() % uint32_t(n));
        const LiteralResult want = RunLiteral(graph->edges, start, target);
        JBStrongPtr<RUDOPathFinder> finder(new RUDOPathFinder());
        finder->SetGraph(graph.Get());
        finder->Init(start, target);
        // Spread over calls with a random budget, as scripts do.
        const int32_t budget = int32_t(rng() % 4);
        int calls = 0;
        while (finder->RunSearch(budget)) ASSERT_LT(++calls, 10000);
        EXPECT_EQ(graph->expanded, want.expanded) << "trial " << trial;
        std::vector<int32_t> path;
        for (uint32_t i = 0; i < finder->GetPathSize(); ++i) path.push_back(finder->GetPathEntry(i));
        EXPECT_EQ(path, want.path) << "trial " << trial;
        EXPECT_EQ(finder->GetPathCost(), want.cost) << "trial " << trial;
        withPath += !path.empty();
    }
    EXPECT_GT(withPath, 200);
}

TEST(PathFinder, BudgetsFinishedSearchesAndNoPath) {
    JBStrongPtr<ListGraph> line(new ListGraph());
    line->edges = {{{1, 1, 0}}, {{0, 1, 0}, {2, 1, 0}}, {{1, 1, 0}}};
    JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
    f->SetGraph(line.Get());
    f->Init(0, 2);
    EXPECT_TRUE(f->RunSearch(1));
    EXPECT_TRUE(f->RunSearch(1));
    EXPECT_FALSE(f->RunSearch(1));
    ASSERT_EQ(f->GetPathSize(), 3u);
    EXPECT_EQ(f->GetPathCost(), 2.0f);
    EXPECT_EQ(line->expanded, (std::vector<int32_t>{0, 1}));
    // Finished: false at once, the path kept, the graph not called.
    EXPECT_FALSE(f->RunSearch(-1));
    EXPECT_EQ(f->GetPathSize(), 3u);
    EXPECT_EQ(line->expanded.size(), 2u);
    // Start = target: a path of one entry without any expansion.
    f->Init(1, 1);
    EXPECT_FALSE(f->RunSearch(5));
    EXPECT_EQ(f->GetPathSize(), 1u);
    EXPECT_EQ(line->expanded.size(), 2u);
    // No path (target beyond the graph), also with a negative start: ends,
    // never loops, and stays ended.
    for (int32_t start : {0, -1, 7}) {
        f->Init(start, 9);
        EXPECT_FALSE(f->RunSearch(0));
        EXPECT_EQ(f->GetPathSize(), 0u);
        EXPECT_FALSE(f->RunSearch(0));
    }
    // Without a graph: the start alone is expanded, and there is no path.
    JBStrongPtr<RUDOPathFinder> bare(new RUDOPathFinder());
    bare->Init(0, 1);
    EXPECT_FALSE(bare->RunSearch(-1));
    EXPECT_EQ(bare->GetPathSize(), 0u);
}

TEST(PathFinder, TerrainMaskAndCost) {
    JBStrongPtr<RUDOPathFinder> f(new RUDOPathFinder());
    for (int32_t t : {0, -1, int32_t(0x80000003u)}) EXPECT_FALSE(f->IsTerrainAllowed(t)) << t;
    EXPECT_TRUE(f->IsTerrainAllowed(5));
    EXPECT_EQ(f->TerrainStepCost(2, 1, 2), 0.0f) << "no deck";
    JBStrongPtr<RUDOPathTerrainDeck> deck(new RUDOPathTerrainDeck());
    deck->Reserve(3, 2);
    f->SetTerrainDeck(deck.Get());
    EXPECT_TRUE(f->IsTerrainAllowed(1));
    EXPECT_TRUE(f->IsTerrainAllowed(0x20000002)) << "flags above the index play no part";
    EXPECT_FALSE(f->IsTerrainAllowed(4)) << "beyond the deck";
    deck->mMasks[1] = 0;
    EXPECT_FALSE(f->IsTerrainAllowed(2));
    deck->mMasks[0] = 6;
    f->mTerrainMask = 1;
    EXPECT_FALSE(f->IsTerrainAllowed(1));
    f->mTerrainMask = 2;
    EXPECT_TRUE(f->IsTerrainAllowed(1));
    // Cost: (vb + va) / 2 * mean * L + (vb - va) * change * L over min(weights, vector size).
    deck->mVectors[0] = 1;  // terrain 1: (1, 10)
    deck->mVectors[1] = 10;
    deck->mVectors[2] = 3;  // terrain 2: (3, 20)
    deck->mVectors[3] = 20;
    EXPECT_EQ(f->TerrainStepCost(2, 1, 2), 0.0f) << "no weights";
    f->mWeights.ResizeAndFill(3, RUDOPathWeight{});
    f->mWeights[0] = RUDOPathWeight{0.5f, 0.25f};
    f->mWeights[1] = RUDOPathWeight{0.0f, 0.125f};
    f->mWeights[2] = RUDOPathWeight{100.0f, 100.0f};  // beyond the vector size: unused
    const float want = (3 + 1) * 0.5f * 0.25f * 2 + (3 - 1) * 0.5f * 2 + (20 + 10) * 0.5f * 0.125f * 2;
    EXPECT_FLOAT_EQ(f->TerrainStepCost(2, 1, 2), want);
    EXPECT_FLOAT_EQ(f->TerrainStepCost(2, 0, 2), 3 * 0.5f * 0.25f * 2 + 3 * 0.5f * 2 + 20 * 0.5f * 0.125f * 2)
        << "a start tile of 0 has a vector of zeros";
    EXPECT_EQ(f->TerrainStepCost(2, -5, 2), 0.0f);
    f->SetTerrainDeck(nullptr);
}

TEST_F(PathLuaTest, FinderAndTerrainDeckFaces) {
    ASSERT_EQ(Run("f = RUDOPathFinder.new()\n"
                  "assert(select('#', f:getGraph()) == 0 and f:getPathSize() == 0)\n"
                  "g = RUDOGrid.new() g:initRectGrid(3, 1) g:fill(1)\n"
                  "f:setGraph(g) local gg = f:getGraph() assert(gg ~= nil and gg ~= g, 'a grid is wrapped in a graph')\n"
                  "f:init(1, 3) assert(f:findPath(1) == true) assert(f:findPath() == false)\n"
                  "assert(f:getPathSize() == 3 and f:getPathEntry(1) == 1 and f:getPathEntry(3) == 3)\n"
                  "assert(select('#', f:getPathEntry(0)) == 0 and select('#', f:getPathEntry(4)) == 0)\n"
                  "f:setGraph(42) assert(select('#', f:getGraph()) == 0, 'anything else leaves no graph')\n"
                  "v = RUDOVecPathGraph.new() f:setGraph(v) assert(f:getGraph() == v)\n"
                  "d = RUDOPathTerrainDeck.new() d:reserve(2, 3)\n"
                  "assert(d:getMask(1) == 0xFFFFFFFF and select('#', d:getMask(3)) == 0)\n"
                  "local a, b, c = d:getTerrainVec(2) assert(a == 0 and b == 0 and c == 0)\n"
                  "d:setTerrainVec(2, 5, 6) a, b, c = d:getTerrainVec(2) assert(a == 5 and b == 6 and c == 0)\n"
                  "d:setTerrainVec(2, 1, 2, 3, 4) a, b, c = d:getTerrainVec(2) assert(a == 1 and c == 3)\n"
                  "d:setTerrainVec(3, 9) d:setTerrainVec(0, 9)\n"
                  "d:setMask(1, 6) assert(d:getMask(1) == 6) d:setMask(3, 1)\n"
                  "d:reserve(2, 3) assert(d:getMask(1) == 0xFFFFFFFF) a = d:getTerrainVec(2) assert(a == 0)\n"
                  "f:setTerrainDeck(d) f:setTerrainDeck(d) f:reserveTerrainWeights(2) f:setTerrainWeight(3, 1, 1)\n"
                  "f:setTerrainWeight(0, 1, 1) f:setTerrainWeight(2, 0.5, 0.25) f:reserveTerrainWeights(0)\n"),
              0);
    RUDOPathFinder* f = Global<RUDOPathFinder>("f");
    RUDOPathTerrainDeck* d = Global<RUDOPathTerrainDeck>("d");
    EXPECT_EQ(f->GetTerrainDeck(), d);
    EXPECT_EQ(f->GetRetainCount(d), 1u);
    EXPECT_EQ(f->mWeights.Size(), 0u);
    EXPECT_NE(Logged("f:setTerrainDeck(RUDOGrid.new())").find("Bad cast at position 2"), std::string::npos);
    EXPECT_EQ(f->GetTerrainDeck(), nullptr);
    EXPECT_EQ(f->GetRetainCount(d), 0u);
    ASSERT_EQ(Run("f:reserveTerrainWeights(2) f:setTerrainWeight(2, 0.5, 0.25)"), 0);
    EXPECT_EQ(f->mWeights[0].mChange, 0.0f);
    EXPECT_EQ(f->mWeights[1].mChange, 0.5f);
    EXPECT_EQ(f->mWeights[1].mMean, 0.25f);
    // Each count alone past its limit is refused by the read; two that fit
    // alone but not together by the deck.
    EXPECT_NE(Logged("d:reserve(4294967295, 4294967295)").find("reserve: size 4294967295 refused"), std::string::npos);
    EXPECT_NE(Logged("d:reserve(65536, 65536)").find("Terrain deck of 65536 x 65536 refused"), std::string::npos);
    EXPECT_NE(Logged("f:reserveTerrainWeights(4294967295)").find("reserveTerrainWeights: count 4294967295 refused"),
              std::string::npos);
    ASSERT_EQ(Run("f:setWeight(2) f:setHeuristic(2) f:setFlags(1) f:setTerrainMask()"), 0);
    EXPECT_EQ(f->mGWeight, 2.0f);
    EXPECT_EQ(f->mHWeight, 1.0f);
    EXPECT_EQ(f->mHeuristic, 2u);
    EXPECT_EQ(f->mFlags, 1u);
    EXPECT_EQ(f->mTerrainMask, 0xFFFFFFFFu);
}

}  // namespace
