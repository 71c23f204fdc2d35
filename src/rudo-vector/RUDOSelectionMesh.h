// RUDOSelectionMesh: draws parts of one mesh. It proxies the mesh and keeps
// numbered selection sets, each a chain of element spans; item i draws set
// i % number of sets through the mesh's span-restricted draw. An element
// belongs to at most one set: adding a span takes its elements from
// whichever set held them.
//
// Every span is on two lists: the ordered list of all spans (sorted by
// base, never overlapping) and its set's chain (the mesh span links, in the
// order the operations link them), which is drawn as it stands. Spans come
// from chunks of 16 records and return to a free stack; chunks go back only
// when every set is cleared at once and on destruction.
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-vector/RUDOMesh.h"

struct RUDOSelectionSpan : RUDOMeshSpan {
    uint32_t mSet = 0;
    RUDOSelectionSpan* mPrevInOrder = nullptr;
    RUDOSelectionSpan* mNextInOrder = nullptr;
};

class RUDOSelectionMesh : public RUDODeckProxy {
public:
    static constexpr uint32_t SPAN_CHUNK = 16;

    RUDO_LUA_FACTORY_CLASS(RUDOSelectionMesh)
    RUDOSelectionMesh() { JB_RTTI_INIT(RUDODeckProxy); }
    ~RUDOSelectionMesh() override;

    // RUDODeck: the batch bracket goes on to the mesh.
    void EndDrawBatch() override;
    void BeginDrawBatch() override;
    void Draw(uint32_t index) override;

    // 0-based sets and elements; spans are [base, top). A span with top
    // below base selects nothing and changes nothing.
    void AddSelection(uint32_t set, uint64_t base, uint64_t top);
    // Sets a mesh may have: each is a slot whether it holds spans or not.
    static constexpr uint32_t kMaxSets = 1u << 16;
    void ClearSet(uint32_t set);
    void ClearRange(uint32_t set, uint64_t base, uint64_t top);
    // Source's spans go to target, touching target spans joined. Nothing
    // when the two are the same or the source is beyond the sets.
    void MergeSets(uint32_t target, uint32_t source);
    // The first set with no spans, else the number of sets.
    uint32_t FindFreeSet() const;
    void ClearAll();
    void ReserveSets(uint32_t count);
    // The first span of set index % number of sets; null without a mesh,
    // without sets or for an empty set.
    const RUDOMeshSpan* GetSetSpans(uint32_t index) const;
    void PrintSet(uint32_t set) const;
    void PrintAll() const;

    // A mesh, or null for anything else (also proxied as the deck).
    void SetMesh(RUDOMesh* mesh);
    RUDOMesh* GetMesh() const { return mMesh; }

    uint32_t GetSetCount() const { return static_cast<uint32_t>(mSets.size()); }
    const RUDOSelectionSpan* GetOrderedSpans() const { return mOrdered; }

private:
    RUDOSelectionSpan* AllocSpan(uint32_t set, uint64_t base, uint64_t top);
    void FreeSpan(RUDOSelectionSpan* span) { mFree.push_back(span); }
    // Links after `afterInOrder` (the head for null) and after `afterInSet`
    // in its set's chain (the chain head for null).
    void InsertSpan(RUDOSelectionSpan* span, RUDOSelectionSpan* afterInOrder, RUDOSelectionSpan* afterInSet);
    void RemoveSpan(RUDOSelectionSpan* span);
    void ClipFollowing(RUDOSelectionSpan* span);
    // A new span of `set` over old's range in old's place in order, linked
    // in its chain after `afterInSet`; old is removed.
    RUDOSelectionSpan* ReplaceSpan(RUDOSelectionSpan* old, uint32_t set, RUDOSelectionSpan* afterInSet);
    void AffirmSet(uint32_t set);
    static RUDOSelectionSpan* NextInSet(const RUDOSelectionSpan* span) {
        return static_cast<RUDOSelectionSpan*>(span->mNext);
    }

    std::vector<RUDOSelectionSpan*> mChunks;
    std::vector<RUDOSelectionSpan*> mFree;
    std::vector<RUDOMeshSpan*> mSets;
    RUDOSelectionSpan* mOrdered = nullptr;
    RUDOMesh* mMesh = nullptr;
};
