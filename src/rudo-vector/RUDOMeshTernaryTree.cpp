// The ternary tree's build: per-axis lists sorted by the primitives' minima,
// the sweep that picks the most balanced split among the primitives' ends,
// and the recursive distribution into above, below and middle children.
#include <algorithm>
#include <cmath>

#include "jb-util/JBRadixSort.h"
#include "rudo-vector/RUDOMeshPartition.h"

namespace {

using TernaryNode = RUDOMeshTernaryTreeNode;

struct TernaryPrim {
    uint32_t index;
    JBBox bounds;
    uint32_t side;  // 0 above, 1 below, 2 middle of the split being applied
    float low, high;
};

using List = std::vector<TernaryPrim*>;

float Lo(const TernaryPrim& p, uint32_t a) {
    return a == 0 ? p.bounds.mMin.x : a == 1 ? p.bounds.mMin.y : p.bounds.mMin.z;
}
float Hi(const TernaryPrim& p, uint32_t a) {
    return a == 0 ? p.bounds.mMax.x : a == 1 ? p.bounds.mMax.y : p.bounds.mMax.z;
}

// The prims in ascending order of their minimum on the axis, stable. The
// radix sort counts in 16 bits: longer lists sort by the same keys another way.
List SortByMinimum(std::vector<TernaryPrim>& prims, uint32_t axis) {
    const size_t n = prims.size();
    List out(n);
    if (n <= JB_RADIX_SORT_MAX_COUNT) {
        std::vector<JBRadixRecord32> keys(n), scratch(n);
        for (size_t i = 0; i < n; ++i) keys[i] = {JBRadixFloatKey(Lo(prims[i], axis)), uint64_t(i)};
        const JBRadixRecord32* sorted = JBRadixSort32(keys.data(), scratch.data(), uint32_t(n));
        for (size_t i = 0; i < n; ++i) out[i] = &prims[size_t(sorted[i].payload)];
        return out;
    }
    for (size_t i = 0; i < n; ++i) out[i] = &prims[i];
    std::stable_sort(out.begin(), out.end(), [axis](const TernaryPrim* a, const TernaryPrim* b) {
        return JBRadixFloatKey(Lo(*a, axis)) < JBRadixFloatKey(Lo(*b, axis));
    });
    return out;
}

class TernaryBuilder {
public:
    TernaryBuilder(uint32_t leafSize, uint32_t mask) : mLeafSize(leafSize), mMask(mask) {}

    // Splits end at kMaxDepth levels: prims a split cannot part (NaN
    // coordinates compare false both ways and all fall to one side) would
    // otherwise be split again at every level until the stack runs out; a
    // leaf that deep holds them all, which answers queries the same way.
    static constexpr uint32_t kMaxDepth = 64;

    TernaryNode* BuildNode(List (&lists)[3], size_t count, uint32_t depth = 0) {
        if (count == 0) return nullptr;
        TernaryNode* node = new TernaryNode();
        mBestAxis = 3;
        mBestScore = 0xFFFFFFFFu;
        mBestSplit = 0.0f;
        if (count > mLeafSize && depth < kMaxDepth)
            for (uint32_t a = 0; a < 3; ++a)
                if (mMask & (1u << a)) FindSplit(lists[a], a);
        if (mBestAxis != 3) {
            const uint32_t axis = mBestAxis;
            const float s = mBestSplit;
            node->mAxis = axis;
            node->mSplit = s;
            for (TernaryPrim* p : lists[FirstAxis()]) {
                const float lo = Lo(*p, axis), hi = Hi(*p, axis);
                const bool middle = (lo == s && s == hi) || (lo < s && s < hi);
                p->side = middle ? 2 : s <= lo ? 0 : 1;
            }
            List parts[3][3];  // [side][axis]
            for (uint32_t a = 0; a < 3; ++a)
                if (mMask & (1u << a))
                    for (TernaryPrim* p : lists[a]) parts[p->side][a].push_back(p);
            const size_t counts[3] = {parts[0][FirstAxis()].size(), parts[1][FirstAxis()].size(),
                                      parts[2][FirstAxis()].size()};
            for (uint32_t a = 0; a < 3; ++a) lists[a].clear();  // the children's lists hold them now
            node->mAbove = BuildNode(parts[0], counts[0], depth + 1);
            node->mBelow = BuildNode(parts[1], counts[1], depth + 1);
            node->mMiddle = BuildNode(parts[2], counts[2], depth + 1);
            return node;
        }
        node->mFirstIndex = uint32_t(mIndices.size());
        mIndices.push_back(uint32_t(count));
        if (mMask & 7u)
            for (TernaryPrim* p : lists[FirstAxis()]) mIndices.push_back(p->index);
        return node;
    }

    std::vector<uint32_t> mIndices;

private:
    uint32_t FirstAxis() const { return (mMask & 1u) ? 0 : (mMask & 2u) ? 1 : 2; }

    // Tries each prim's two ends as the split on axis a; keeps the split
    // whose below and above counts differ least (ties: the earlier one).
    void FindSplit(const List& list, uint32_t a) {
        const size_t n = list.size();
        for (TernaryPrim* p : list) p->low = Lo(*p, a), p->high = Hi(*p, a);
        mActive.clear();
        size_t passed = 0;
        for (size_t i = 0; i < n; ++i) {
            TernaryPrim* P = list[i];
            const float b = P->low, c = P->high;
            mActive.push_back(P);
            int64_t belowB = int64_t(passed), belowC = belowB, aboveB = int64_t(n - passed), aboveC = aboveB;
            auto count = [&](const TernaryPrim* X) {
                auto one = [X](float t, int64_t& below, int64_t& above) {
                    if (X->low == t && X->high == t) {
                        --above;
                    } else if (X->low < t) {
                        --above;
                        if (X->high <= t) ++below;
                    }
                };
                one(b, belowB, aboveB);
                one(c, belowC, aboveC);
            };
            size_t kept = 0;
            for (TernaryPrim* X : mActive) {
                count(X);
                if (X->high >= b) mActive[kept++] = X;
                else ++passed;
            }
            mActive.resize(kept);
            for (size_t j = i + 1; j < n; ++j) {
                count(list[j]);
                if (list[j]->low > c) break;
            }
            Offer(a, belowB, aboveB, b);
            if (c != b) Offer(a, belowC, aboveC, c);
        }
    }

    void Offer(uint32_t a, int64_t below, int64_t above, float split) {
        if (below <= 0 || above <= 0) return;
        const uint64_t score = uint64_t(below > above ? below - above : above - below);
        if (score < mBestScore) {
            mBestAxis = a;
            mBestScore = score;
            mBestSplit = split;
        }
    }

    uint32_t mLeafSize, mMask;
    uint32_t mBestAxis = 3;
    uint64_t mBestScore = 0xFFFFFFFFu;
    float mBestSplit = 0.0f;
    List mActive;
};

void FreeNodes(TernaryNode* node) {
    if (!node) return;
    FreeNodes(node->mAbove);
    FreeNodes(node->mBelow);
    FreeNodes(node->mMiddle);
    delete node;
}

}  // namespace

RUDOMeshTernaryTree::~RUDOMeshTernaryTree() { FreeNodes(mRoot); }

void RUDOMeshTernaryTree::Build(const RUDOMeshPrimReader& reader, uint32_t leafSize, uint32_t axisMask) {
    FreeNodes(mRoot);
    mRoot = nullptr;
    mIndices.clear();
    const uint32_t n = reader.GetTotalPrims();
    std::vector<TernaryPrim> prims;
    prims.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        RUDOMeshPrim p;
        if (reader.GetPrim(i, p)) prims.push_back({i, RUDOMeshPrimBounds(p), 0, 0.0f, 0.0f});
    }
    if (prims.empty()) return;
    List lists[3];
    for (uint32_t a = 0; a < 3; ++a)
        if (axisMask & (1u << a)) lists[a] = SortByMinimum(prims, a);
    // With no axis the root is a leaf of the count alone.
    if (!(axisMask & 7u)) {
        mRoot = new TernaryNode();
        mIndices.push_back(uint32_t(prims.size()));
        return;
    }
    TernaryBuilder builder(leafSize, axisMask);
    mRoot = builder.BuildNode(lists, prims.size());
    mIndices.swap(builder.mIndices);
}
