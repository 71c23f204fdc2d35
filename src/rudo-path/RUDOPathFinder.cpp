// The path finder: candidates, selection in the open list's exact order,
// the reached set, terrain tests and costs, and the stored path.
#include "rudo-path/RUDOPathFinder.h"

#include <algorithm>
#include <cmath>

#include "jb-core/JBStrongPtr.h"
#include "rudo-path/RUDOGridPathGraph.h"

namespace {

// Node ids below this are kept in the bitmap (16 MiB at most); others in a set.
constexpr int32_t kReachedBitmapNodes = 1 << 27;

}  // namespace

RUDOPathFinder::~RUDOPathFinder() { SetTerrainDeck(nullptr); }

// The deck is a raw pointer with a hand-kept reference, which the destructor drops by setting
// null. The new deck is retained before the old one is released, in case the old one held the last
// reference to it.
void RUDOPathFinder::SetTerrainDeck(RUDOPathTerrainDeck* deck) {
    if (deck == mTerrainDeck) return;
    if (deck) LuaRetain(deck);
    if (mTerrainDeck) LuaRelease(mTerrainDeck);
    mTerrainDeck = deck;
}

// Min-heap order: smaller f first (NaN last), then the key nearer the front.
bool RUDOPathFinder::HeapLater(const HeapEntry& a, const HeapEntry& b) {
    // NaN compares false with everything, so without this test it would seem equal to every f and
    // break the strict ordering the heap functions need.
    const bool an = std::isnan(a.f), bn = std::isnan(b.f);
    if (an != bn) return an;
    if (!an && a.f != b.f) return a.f > b.f;
    return a.key > b.key;
}

void RUDOPathFinder::MarkReached(int32_t node) {
    if (node >= 0 && node < kReachedBitmapNodes) {
        // One bit per node: node 130 is bit 2 of word 2. The bitmap at least doubles when it
        // grows, so rising node ids don't resize it each time.
        const size_t word = size_t(node) >> 6;
        if (word >= mReachedBits.size()) mReachedBits.resize(std::max(word + 1, mReachedBits.size() * 2), 0);
        mReachedBits[word] |= uint64_t(1) << (node & 63);
    } else {
        mReachedOther.insert(node);
    }
}

bool RUDOPathFinder::WasReached(int32_t node) const {
    if (node >= 0 && node < kReachedBitmapNodes) {
        const size_t word = size_t(node) >> 6;
        // A word past the end was never marked, so reading does not grow the bitmap.
        return word < mReachedBits.size() && (mReachedBits[word] >> (node & 63) & 1u);
    }
    return mReachedOther.count(node) != 0;
}

// The parent is whichever state RunSearch is expanding, so graphs should call this only from
// ExpandNode. The cost is that of the step alone, already weighted; the estimate enters f but not
// g, so it never adds up along a path.
void RUDOPathFinder::AddCandidate(int32_t node, float cost, float estimate) {
    State s;
    s.node = node;
    s.parent = mCurrent;
    s.g = (mCurrent >= 0 ? mStates[size_t(mCurrent)].g : 0.0f) + cost;
    s.f = s.g + estimate;
    // New states go to the front of the open list.
    s.pos = mFrontLow ? --mLowPos : ++mHighPos;
    s.open = true;
    const uint32_t index = static_cast<uint32_t>(mStates.size());
    mStates.push_back(s);
    // Each state goes into both heaps, with its position negated in the second. Either end of the
    // open list can then serve as the front without reordering anything.
    mByLow.push_back(HeapEntry{s.f, s.pos, index});
    std::push_heap(mByLow.begin(), mByLow.end(), HeapLater);
    mByHigh.push_back(HeapEntry{s.f, -s.pos, index});
    std::push_heap(mByHigh.begin(), mByHigh.end(), HeapLater);
    ++mOpenCount;
    MarkReached(node);
}

// Needs mOpenCount above 0, which RunSearch checks before each call; popping an empty heap is
// undefined.
int32_t RUDOPathFinder::TakeBestCandidate() {
    std::vector<HeapEntry>& heap = mFrontLow ? mByLow : mByHigh;
    for (;;) {
        std::pop_heap(heap.begin(), heap.end(), HeapLater);
        const uint32_t index = heap.back().state;
        heap.pop_back();
        if (!mStates[index].open) continue;  // taken already through the other heap
        mStates[index].open = false;
        --mOpenCount;
        return static_cast<int32_t>(index);
    }
}

bool RUDOPathFinder::IsTerrainAllowed(int32_t terrain) const {
    // Tile values arrive cast from unsigned, so one with its top bit set is negative and refused
    // along with 0.
    if (terrain <= 0) return false;
    if (!mTerrainDeck) return true;
    return (mTerrainMask & mTerrainDeck->GetMask(uint32_t(terrain) & 0x0FFFFFFFu)) != 0;
}

// Charges the average of both terrains by mMean and the change between them by mChange. For a 1, b
// 3, mean 1, change 0.5 and length 16 that is 32 + 16 = 48; the way back costs 32 - 16 = 16. A
// missing vector counts as zeros.
float RUDOPathFinder::TerrainStepCost(float length, int32_t from, int32_t to) const {
    if (!mTerrainDeck || from < 0 || to < 0) return 0;
    const uint64_t k = std::min<uint64_t>(mWeights.Size(), mTerrainDeck->mVectorSize);
    const float* va = mTerrainDeck->GetVector(uint32_t(from) & 0x0FFFFFFFu);
    const float* vb = mTerrainDeck->GetVector(uint32_t(to) & 0x0FFFFFFFu);
    float sum = 0;
    for (uint64_t i = 0; i < k; ++i) {
        const float a = va ? va[i] : 0.0f, b = vb ? vb[i] : 0.0f;
        sum += (b + a) * 0.5f * mWeights[i].mMean * length + (b - a) * mWeights[i].mChange * length;
    }
    return sum;
}

void RUDOPathFinder::Init(int32_t start, int32_t target) {
    mStart = start;
    mTarget = target;
    ResetSearch();
}

void RUDOPathFinder::ClearStates() {
    mStates.clear();
    mByLow.clear();
    mByHigh.clear();
    mOpenCount = 0;
    mFrontLow = true;
    mLowPos = mHighPos = 0;
    std::fill(mReachedBits.begin(), mReachedBits.end(), 0);
    mReachedOther.clear();
}

// An mCurrent of -1 with no states is what tells RunSearch to add the start node.
void RUDOPathFinder::ResetSearch() {
    mCurrent = -1;
    mFinished = false;
    mPath.Resize(0);
    mPathCost = 0;
    ClearStates();
}

// Parents lead from goal to start, so one walk counts the nodes and a second fills the path from
// its end. The cost must be read before ClearStates empties the states; mCurrent is stale after
// that, and mFinished keeps RunSearch from using it.
void RUDOPathFinder::StorePath(int32_t goal) {
    uint32_t count = 0;
    for (int32_t s = goal; s >= 0; s = mStates[size_t(s)].parent) ++count;
    if (mPath.Resize(count) == 0) {
        uint32_t i = count;
        for (int32_t s = goal; s >= 0; s = mStates[size_t(s)].parent) mPath[--i] = mStates[size_t(s)].node;
    }
    mPathCost = mStates[size_t(goal)].g;
    ClearStates();
    mFinished = true;
}

const char* RUDOPathFinder::TakeMissingSetup() {
    if (mSaidMissingSetup || mGraph.Get()) return nullptr;
    mSaidMissingSetup = true;
    return "RUDOPathFinder: findPath without a graph finds no path: call finder:setGraph(graph or grid) first\n";
}

// True means the budget ran out with candidates still open, and another call carries on from
// there. False means the search is over, with or without a path. A budget of 0 or less sets no
// limit.
bool RUDOPathFinder::RunSearch(int32_t budget) {
    if (mFinished) return false;
    if (mCurrent < 0 && mStates.empty()) AddCandidate(mStart, 0, 0);
    if (mOpenCount == 0) return false;
    int32_t remaining = budget;
    while (remaining > 0 || budget <= 0) {
        mCurrent = TakeBestCandidate();
        const int32_t node = mStates[size_t(mCurrent)].node;
        RUDOPathGraph* graph = mGraph.Get();
        // A start the graph does not have (0 from a script names no node)
        // is no path to the same id, and expands to nothing.
        if (node == mTarget && graph && graph->HasNode(node)) {
            StorePath(mCurrent);
            return false;
        }
        // The remaining open states are relinked in reverse: the front
        // moves to the other end.
        mFrontLow = !mFrontLow;
        if (graph) graph->ExpandNode(*this, node);
        ++mExpansions;
        --remaining;
        if (mOpenCount == 0) break;
    }
    return mOpenCount != 0;
}

void RUDOPathFinder::SetGridGraph(RUDOGrid* grid) {
    if (!grid) return SetGraph(nullptr);
    // The strong pointer holds the new graph until SetGraph has been given it.
    JBStrongPtr<RUDOGridPathGraph> graph(new RUDOGridPathGraph());
    graph->SetGrid(grid);
    SetGraph(graph.Get());
}
