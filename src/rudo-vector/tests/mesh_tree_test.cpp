#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "rudo-vector/RUDOMeshPartition.h"

namespace {

using V3 = JBMetaVec3D<float>;

// Triangles (or points) kept in a list, read back by index.
class PrimList : public RUDOMeshPrimReader {
public:
    std::vector<std::vector<V3>> prims;
    std::set<uint32_t> unreadable;
    uint32_t GetTotalPrims() const override { return uint32_t(prims.size()); }
    bool GetPrim(uint32_t i, RUDOMeshPrim& p) const override {
        p.mIndex = i;
        p.mTotalVertices = uint32_t(prims[i].size());
        for (size_t k = 0; k < prims[i].size(); ++k) p.mVertices[k] = prims[i][k];
        return !unreadable.count(i);
    }
    void Triangle(float x, float y, float size, float z = 0) {
        prims.push_back({{x, y, z}, {x + size, y, z + size}, {x, y + size, z}});
    }
};

PrimList RandomTriangles(std::mt19937& rng, int n, float extent, float maxSize) {
    std::uniform_real_distribution<float> u(0, extent), s(0.01f, maxSize);
    PrimList l;
    for (int i = 0; i < n; ++i) l.Triangle(u(rng), u(rng), s(rng), u(rng));
    return l;
}

bool Contains(const JBBox& b, float x, float y) {
    return b.mMin.x <= x && x <= b.mMax.x && b.mMin.y <= y && y <= b.mMax.y;
}

// The quad tree's candidates for a point: the members of every node on the
// point's quadrant path, those whose bounds hold the point.
std::set<uint32_t> QuadQuery(const RUDOMeshSparseQuadTree& t, float x, float y) {
    std::set<uint32_t> out;
    const RUDOMeshSparseQuadTreeNode* node = t.mRoot;
    for (uint32_t d = 0; node; ++d) {
        for (uint32_t k = 0; k < node->mTotalMembers; ++k) {
            const RUDOMeshSparseQuadTreeLeaf& leaf = t.mLeaves[node->mFirstMember + k];
            if (Contains(leaf.mBounds, x, y)) out.insert(leaf.mIndex);
        }
        const float s = std::ldexp(t.mRootSize, -int(d)), h = s / 2;
        const float lx = x - std::floor(x / s) * s, ly = y - std::floor(y / s) * s;
        node = node->mChildren[(lx < h ? 0 : 1) + 2 * (ly < h ? 0 : 1)];
    }
    return out;
}

void ExpectEveryPrimOnce(const std::vector<uint32_t>& seen, uint32_t n) {
    std::vector<uint32_t> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], i);
}

}  // namespace

// Random triangles: every triangle sits in exactly one leaf record with its
// bounds, and point queries down the quadrant path find what brute force finds.
TEST(MeshQuadTree, QueriesAgainstBruteForce) {
    for (int layout = 0; layout < 2; ++layout) {
        std::mt19937 rng(40 + layout);
        // Uniform over 0..100, and clustered: many small triangles in a corner.
        PrimList l = layout == 0 ? RandomTriangles(rng, 600, 100, 6) : RandomTriangles(rng, 600, 3, 0.5f);
        if (layout == 1) l.Triangle(0, 0, 100);
        RUDOMeshSparseQuadTree t;
        t.Build(l, 4);
        std::vector<uint32_t> seen;
        for (const auto& leaf : t.mLeaves) seen.push_back(leaf.mIndex);
        ExpectEveryPrimOnce(seen, l.GetTotalPrims());
        for (const auto& leaf : t.mLeaves) {
            RUDOMeshPrim p;
            l.GetPrim(leaf.mIndex, p);
            const JBBox b = RUDOMeshPrimBounds(p);
            EXPECT_EQ(leaf.mBounds.mMin.x, b.mMin.x);
            EXPECT_EQ(leaf.mBounds.mMax.y, b.mMax.y);
        }
        std::uniform_real_distribution<float> u(0, layout == 0 ? 100.0f : 3.5f);
        for (int q = 0; q < 300; ++q) {
            const float x = u(rng), y = u(rng);
            std::set<uint32_t> brute;
            for (uint32_t i = 0; i < l.GetTotalPrims(); ++i) {
                RUDOMeshPrim p;
                l.GetPrim(i, p);
                if (Contains(RUDOMeshPrimBounds(p), x, y)) brute.insert(i);
            }
            EXPECT_EQ(QuadQuery(t, x, y), brute) << layout << " " << x << "," << y;
        }
    }
}

TEST(MeshQuadTree, SpecCases) {
    RUDOMeshSparseQuadTree t;
    PrimList four;
    for (int i = 0; i < 4; ++i) four.Triangle(0.1f + 0.2f * i, 0.1f, 0.05f);
    t.Build(four, 4);
    EXPECT_EQ(t.mTotalNodes, 1u);
    EXPECT_EQ(t.mDepth, 1u);
    EXPECT_EQ(t.mRoot->mTotalMembers, 4u);

    // Five small triangles in the four quadrants of the 0..4 cell (one spanning
    // it keeps the root cell size 4): the root splits; a triangle across the
    // middle stays in the root.
    PrimList five;
    five.Triangle(0.2f, 0.2f, 0.5f);
    five.Triangle(2.5f, 0.2f, 0.5f);
    five.Triangle(0.2f, 2.5f, 0.5f);
    five.Triangle(2.5f, 2.5f, 0.5f);
    five.Triangle(3.0f, 3.0f, 0.5f);
    five.Triangle(1.5f, 1.5f, 1.0f);  // across x = 2 and y = 2
    five.prims.push_back({{0, 0, 0}, {3.9f, 3.9f, 0}});
    t.Build(five, 4);
    EXPECT_EQ(t.mRootSize, 4.0f);
    EXPECT_EQ(t.mRoot->mTotalMembers, 2u);  // the straddlers
    EXPECT_EQ(t.mRoot->mTotalChildren, 4u);

    PrimList wide;
    wide.prims.push_back({{0, 0, 0}, {3, 1, 0}});
    t.Build(wide, 4);
    EXPECT_EQ(t.mRootSize, 4.0f);
    PrimList unit;
    unit.prims.push_back({{0, 0, 0}, {1, 1, 0}});
    t.Build(unit, 4);
    EXPECT_EQ(t.mRootSize, 1.0f);

    // An empty reader leaves an empty tree.
    PrimList none;
    t.Build(none, 4);
    EXPECT_EQ(t.mRoot, nullptr);
    EXPECT_TRUE(t.mLeaves.empty());
}

// Coincident primitives at the origin fit the same quadrant at every level
// (until the cell size underflows, some 150 levels down): the tree stops
// passing them down at its depth limit.
TEST(MeshQuadTree, CoincidentPrimitivesStopAtTheDepthLimit) {
    PrimList same;
    for (int i = 0; i < 50; ++i) same.prims.push_back({{0.0f, 0.0f, 0}});
    same.prims.push_back({{0, 0, 0}, {8, 8, 0}});
    RUDOMeshSparseQuadTree t;
    t.Build(same, 4);
    EXPECT_LE(t.mDepth, RUDOMeshSparseQuadTree::MAX_DEPTH + 1) << t.mDepth;
    EXPECT_EQ(t.mLeaves.size(), 51u);
}

// The ternary tree: every readable primitive in one leaf, each subtree on
// its side of the split, and box queries against brute force.
TEST(MeshTernaryTree, QueriesAgainstBruteForce) {
    std::mt19937 rng(77);
    PrimList l = RandomTriangles(rng, 800, 100, 8);
    l.unreadable = {3, 500};
    RUDOMeshTernaryTree t;
    t.Build(l, 8, RUDOMeshTernaryTree::AXIS_MASK_ALL);
    ASSERT_NE(t.mRoot, nullptr);

    auto bounds = [&](uint32_t i) {
        RUDOMeshPrim p;
        l.GetPrim(i, p);
        return RUDOMeshPrimBounds(p);
    };
    auto lo = [](const JBBox& b, uint32_t a) { return a == 0 ? b.mMin.x : a == 1 ? b.mMin.y : b.mMin.z; };
    auto hi = [](const JBBox& b, uint32_t a) { return a == 0 ? b.mMax.x : a == 1 ? b.mMax.y : b.mMax.z; };
    std::vector<uint32_t> seen;
    // Walk: check the side rules; collect leaves.
    std::function<void(const RUDOMeshTernaryTreeNode*, std::vector<uint32_t>&)> collect =
        [&](const RUDOMeshTernaryTreeNode* n, std::vector<uint32_t>& out) {
            if (!n) return;
            if (n->mAxis == RUDOMeshTernaryTreeNode::LEAF) {
                const uint32_t count = t.mIndices[n->mFirstIndex];
                EXPECT_LE(count, 8u);
                for (uint32_t k = 0; k < count; ++k) out.push_back(t.mIndices[n->mFirstIndex + 1 + k]);
                return;
            }
            std::vector<uint32_t> above, below, middle;
            collect(n->mAbove, above);
            collect(n->mBelow, below);
            collect(n->mMiddle, middle);
            EXPECT_FALSE(above.empty());
            EXPECT_FALSE(below.empty());
            for (uint32_t i : above) EXPECT_LE(n->mSplit, lo(bounds(i), n->mAxis));
            for (uint32_t i : below) EXPECT_LE(hi(bounds(i), n->mAxis), n->mSplit);
            for (uint32_t i : middle)
                EXPECT_TRUE(lo(bounds(i), n->mAxis) <= n->mSplit && n->mSplit <= hi(bounds(i), n->mAxis));
            out.insert(out.end(), above.begin(), above.end());
            out.insert(out.end(), below.begin(), below.end());
            out.insert(out.end(), middle.begin(), middle.end());
        };
    collect(t.mRoot, seen);
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 798u);
    EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), 3u));
    EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), 500u));

    // Box queries: descend only into sides that can overlap the box.
    std::uniform_real_distribution<float> u(0, 100);
    for (int q = 0; q < 200; ++q) {
        JBBox box;
        const float x = u(rng), y = u(rng), z = u(rng), w = u(rng) / 5;
        box.mMin = {x, y, z};
        box.mMax = {x + w, y + w, z + w};
        auto overlaps = [&](const JBBox& b) {
            for (uint32_t a = 0; a < 3; ++a)
                if (hi(b, a) < lo(box, a) || lo(b, a) > hi(box, a)) return false;
            return true;
        };
        std::set<uint32_t> found, brute;
        std::function<void(const RUDOMeshTernaryTreeNode*)> visit = [&](const RUDOMeshTernaryTreeNode* n) {
            if (!n) return;
            if (n->mAxis == RUDOMeshTernaryTreeNode::LEAF) {
                for (uint32_t k = 0; k < t.mIndices[n->mFirstIndex]; ++k) {
                    const uint32_t i = t.mIndices[n->mFirstIndex + 1 + k];
                    if (overlaps(bounds(i))) found.insert(i);
                }
                return;
            }
            if (hi(box, n->mAxis) >= n->mSplit) visit(n->mAbove);
            if (lo(box, n->mAxis) <= n->mSplit) visit(n->mBelow);
            visit(n->mMiddle);
        };
        visit(t.mRoot);
        for (uint32_t i = 0; i < l.GetTotalPrims(); ++i)
            if (!l.unreadable.count(i) && overlaps(bounds(i))) brute.insert(i);
        EXPECT_EQ(found, brute) << q;
    }
}

TEST(MeshTernaryTree, SpecCases) {
    std::mt19937 rng(8);
    PrimList l = RandomTriangles(rng, 32, 10, 1);
    RUDOMeshTernaryTree t;
    t.Build(l, 32, RUDOMeshTernaryTree::AXIS_MASK_ALL);
    ASSERT_EQ(t.mRoot->mAxis, RUDOMeshTernaryTreeNode::LEAF);
    ASSERT_EQ(t.mIndices.size(), 33u);
    EXPECT_EQ(t.mIndices[0], 32u);
    for (size_t k = 2; k < 33; ++k) EXPECT_LE(l.prims[t.mIndices[k - 1]][0].x, l.prims[t.mIndices[k]][0].x);

    // Identical bounds: no split, one leaf. Axis mask 0: a leaf of the count alone.
    PrimList same;
    for (int i = 0; i < 40; ++i) same.Triangle(1, 1, 1);
    t.Build(same, 4, RUDOMeshTernaryTree::AXIS_MASK_ALL);
    EXPECT_EQ(t.mRoot->mAxis, RUDOMeshTernaryTreeNode::LEAF);
    EXPECT_EQ(t.mIndices.size(), 41u);
    t.Build(l, 4, 0);
    EXPECT_EQ(t.mIndices, (std::vector<uint32_t>{32}));
}

// More primitives than the 16-bit radix sort orders: the leaves still come
// in ascending order of their minima.
TEST(MeshTernaryTree, LargeMeshesSortCorrectly) {
    PrimList l;
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-1000, 1000);
    for (int i = 0; i < 66000; ++i) l.prims.push_back({{u(rng), 0, 0}});
    RUDOMeshTernaryTree t;
    t.Build(l, 70000, RUDOMeshTernaryTree::X_AXIS_MASK);
    ASSERT_EQ(t.mIndices.size(), 66001u);
    for (size_t k = 2; k < t.mIndices.size(); ++k)
        ASSERT_LE(l.prims[t.mIndices[k - 1]][0].x, l.prims[t.mIndices[k]][0].x) << k;
}
