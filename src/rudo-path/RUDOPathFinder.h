// The step-wise best-first search over a path graph. A script gives it a
// graph, calls "init" with start and target, then "findPath" once or many
// times (a budget of expansions per call spreads a search over steps).
//
// The search order is the one of an open list kept as a singly linked list:
// new states go to its front, selection takes the smallest f nearest the
// front, and after each selection the remaining open states are relinked in
// reverse. A node enters the search once; its state keeps the g of the
// first route that reached it (states are never re-opened).
//
// That order is kept exactly, without the list's quadratic cost: the open
// states carry a position that grows away from the front (the front flips
// end at every relink), two heaps give the smallest f nearest either end,
// and the reached nodes are a bitmap.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-path/RUDOPathGraph.h"
#include "rudo-path/RUDOPathTerrainDeck.h"

class RUDOGrid;

struct RUDOPathWeight {
    float mChange = 0;
    float mMean = 0;
};

class RUDOPathFinder : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPathFinder)
    RUDOPathFinder() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOPathFinder() override;

    // --- what graphs call while expanding ------------------------------------------
    void AddCandidate(int32_t node, float cost, float estimate);
    bool WasReached(int32_t node) const;
    bool IsTerrainAllowed(int32_t terrain) const;
    float TerrainStepCost(float length, int32_t from, int32_t to) const;

    int32_t GetTargetNode() const { return mTarget; }
    float GetGWeight() const { return mGWeight; }
    float GetHWeight() const { return mHWeight; }
    uint32_t GetHeuristic() const { return mHeuristic; }
    uint32_t GetFlags() const { return mFlags; }

    // --- the search ------------------------------------------------------------------
    void Init(int32_t start, int32_t target);
    // At most `budget` expansions when it is above 0; true while unfinished.
    bool RunSearch(int32_t budget);
    // What a search lacks to find anything, said once per finder: the line
    // to report, or null (nothing lacks, or it was said already).
    const char* TakeMissingSetup();
    void ResetSearch();
    uint32_t GetPathSize() const { return static_cast<uint32_t>(mPath.Size()); }
    int32_t GetPathEntry(uint32_t i) const { return mPath[i]; }
    // The accumulated cost of the stored path's last state (0 without a path).
    float GetPathCost() const { return mPathCost; }
    uint64_t GetExpansions() const { return mExpansions; }

    void SetGraph(RUDOPathGraph* graph) { mGraph.Set(this, graph); }
    // Searches over the grid's cells (a grid graph of its own), or none.
    void SetGridGraph(RUDOGrid* grid);
    RUDOPathGraph* GetGraph() const { return mGraph.Get(); }
    void SetTerrainDeck(RUDOPathTerrainDeck* deck);
    RUDOPathTerrainDeck* GetTerrainDeck() const { return mTerrainDeck; }

    JBLeanArray<RUDOPathWeight> mWeights;
    uint32_t mTerrainMask = 0xFFFFFFFFu;
    uint32_t mHeuristic = 0;
    uint32_t mFlags = 0;
    float mGWeight = 1;
    float mHWeight = 1;

private:
    struct State {
        int32_t node;
        int32_t parent;  // index into mStates, -1 for the start
        float g, f;
        int64_t pos;     // place in the open list's order
        bool open;
    };
    struct HeapEntry {
        float f;
        int64_t key;  // pos, or -pos: the smaller key is nearer the front
        uint32_t state;
    };
    static bool HeapLater(const HeapEntry& a, const HeapEntry& b);
    void MarkReached(int32_t node);
    int32_t TakeBestCandidate();
    void StorePath(int32_t goal);
    void ClearStates();

    RUDOPathTerrainDeck* mTerrainDeck = nullptr;
    bool mSaidMissingSetup = false;
    RUDOLuaSharedPtr<RUDOPathGraph> mGraph;
    JBLeanArray<int32_t> mPath;
    float mPathCost = 0;
    // No node until init names one: a search before it finds nothing.
    int32_t mStart = -1;
    int32_t mTarget = -1;
    // -1: the search has not begun since the last reset.
    int32_t mCurrent = -1;
    bool mFinished = false;

    std::vector<State> mStates;
    // Open states: front at the low end of pos while mFrontLow, else at the high end.
    std::vector<HeapEntry> mByLow, mByHigh;
    uint32_t mOpenCount = 0;
    bool mFrontLow = true;
    int64_t mLowPos = 0, mHighPos = 0;
    std::vector<uint64_t> mReachedBits;
    std::unordered_set<int32_t> mReachedOther;
    uint64_t mExpansions = 0;
};
