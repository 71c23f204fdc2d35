// Partition query results: the record one hull pushes, the buffer every
// query fills and every partition-drawing layer sorts, and the per-context
// pool that lends buffers to queries that own none.
//
//     RUDOPartitionResultBuffer& buffer = ...;
//     buffer.Reset();
//     partition->GatherHullsInRect(buffer, rect, ~0u, ~0u);   // hulls push records
//     buffer.GenerateKeys(RUDOPartitionResultBuffer::SORT_Y_ASCENDING, 0, 0, 0, 1);
//     uint32_t n = buffer.Sort(RUDOPartitionResultBuffer::SORT_Y_ASCENDING);
//     for (uint32_t i = 0; i < n; ++i) buffer.GetResults()[i].mHull ...
//
// Sort modes: the low 31 bits pick the key rule, bit 31 asks for descending
// order. The key sort is a stable byte radix sort with 32-bit counters, so
// any number of records sorts; the isometric sort is quadratic.
//
// Sections: records and modes; the buffer; the pool.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaVec3D.h"

class RUDOPartitionHull;
class RUDOLuaState;

// --- records and modes ---------------------------------------------------------------------

// The pointer first: after it the 4-byte fields pack without a hole, so a
// record is 56 bytes, not 64 (a drawn partition keeps one per visible hull
// in each of its buffers).
struct RUDOPartitionResult {
    RUDOPartitionHull* mHull;
    uint32_t mKey;
    uint32_t mSubPrimID;
    int32_t mPriority;
    JBMetaVec3D<float> mLoc;
    JBBox mBox;
};
static_assert(sizeof(void*) != 8 || sizeof(RUDOPartitionResult) == 56, "a result record gained a hole");

// A float as an unsigned key that orders like the float.
inline uint32_t RUDOSortableFloatKey(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits ^ ((bits & 0x80000000u) ? 0xFFFFFFFFu : 0x80000000u);
}

// Stable least-significant-byte-first radix sort of `n` records by key, from
// `src` into `dst` and back as the passes need. Returns the storage holding
// the sorted records: `src` when nothing had to move.
RUDOPartitionResult* RUDOPartitionRadixSort(RUDOPartitionResult* src, RUDOPartitionResult* dst, uint32_t n);

// --- the buffer ---------------------------------------------------------------------------

class RUDOPartitionResultBuffer {
public:
    enum : uint32_t {
        SORT_NONE = 0,
        SORT_ISO = 1,
        SORT_DIST_SQUARED_ASCENDING = 2,
        SORT_KEY_ASCENDING = 3,
        SORT_PRIORITY_ASCENDING = 4,
        SORT_X_ASCENDING = 5,
        SORT_Y_ASCENDING = 6,
        SORT_Z_ASCENDING = 7,
        SORT_VECTOR_ASCENDING = 8,
        SORT_FLAG_DESCENDING = 0x80000000u,
        SORT_MODE_MASK = 0x7FFFFFFFu,
    };
    static constexpr uint32_t CHUNK = 512;

    void Reset();
    // Room for `more` records after those pushed (and a sixteenth more),
    // made in one step when it is lacking: pushed one at a time past the
    // room there is, records grow the buffer by doubling it.
    void Reserve(size_t more);
    void PushResult(RUDOPartitionHull* hull, uint32_t key, uint32_t subPrimID, int32_t priority,
                    const JBMetaVec3D<float>& loc, const JBBox& box);
    void GenerateKeys(uint32_t mode, float sx, float sy, float sz, float sp);
    uint32_t Sort(uint32_t mode);
    uint32_t SortByKey();
    uint32_t SortIso();
    // Locations (and, when asked, boxes) through a row-vector 4x4, no divide.
    void TransformResults(const JBMatrix4x4& mtx, bool transformBounds);
    // The hull of the record with the greatest key; the first on ties.
    RUDOPartitionHull* FindBest() const;
    // Every hull as its Lua object, in buffer order; returns how many were
    // pushed. More records than the Lua stack can take in one call (the
    // virtual machine allows a C function some 8000 slots) are not pushed at
    // all: 0 is returned and the caller reports it.
    int PushHulls(RUDOLuaState& state) const;
    // Every hull as its Lua object into the table at stack index `table`,
    // in buffer order: entries 1 to the count, and the entries after them
    // up to the table's old length cleared, so a table kept from an earlier
    // query holds only this one's results. Any number of records fits.
    void FillHullTable(RUDOLuaState& state, int table) const;
    // The hulls as a list query returns them: filled into the table at
    // `table` when it is not 0 (the table is pushed: 1), else pushed one
    // result each (none when empty). -1 when they are more than one call
    // can return: nothing is pushed, and the caller raises the error.
    int ReturnHulls(RUDOLuaState& state, int table) const;

    RUDOPartitionResult* GetResults() { return mArrays[mMain].data(); }
    const RUDOPartitionResult* GetResults() const { return mArrays[mMain].data(); }
    uint32_t GetCount() const { return mCount; }
    // Which of the two arrays holds the results (for tests of the sort paths).
    uint32_t GetMainIndex() const { return mMain; }

private:
    static size_t RoundUp(size_t n) { return (n + CHUNK - 1) / CHUNK * CHUNK; }
    void AffirmSwap(uint32_t n);

    std::vector<RUDOPartitionResult> mArrays[2];
    uint32_t mMain = 0;
    uint32_t mCount = 0;
};

// --- the pool -----------------------------------------------------------------------------

class RUDOPartitionResultMgr;

// A buffer lent for one query; it goes back to the pool when the handle ends.
class RUDOPartitionResultHandle {
public:
    RUDOPartitionResultHandle(RUDOPartitionResultMgr* mgr, RUDOPartitionResultBuffer* buffer)
        : mMgr(mgr), mBuffer(buffer) {}
    RUDOPartitionResultHandle(const RUDOPartitionResultHandle&) = delete;
    RUDOPartitionResultHandle& operator=(const RUDOPartitionResultHandle&) = delete;
    RUDOPartitionResultHandle(RUDOPartitionResultHandle&& other) noexcept : mMgr(other.mMgr), mBuffer(other.mBuffer) {
        other.mMgr = nullptr;
        other.mBuffer = nullptr;
    }
    ~RUDOPartitionResultHandle();

    RUDOPartitionResultBuffer* operator->() const { return mBuffer; }
    RUDOPartitionResultBuffer& operator*() const { return *mBuffer; }
    RUDOPartitionResultBuffer* Get() const { return mBuffer; }

private:
    RUDOPartitionResultMgr* mMgr;
    RUDOPartitionResultBuffer* mBuffer;
};

class RUDOPartitionResultMgr : public JBContextClass<RUDOPartitionResultMgr> {
public:
    RUDOPartitionResultMgr() { JB_RTTI_INIT(RTTIBase); }
    ~RUDOPartitionResultMgr() override;

    RUDOPartitionResultHandle Acquire();
    void Release(RUDOPartitionResultBuffer* buffer);

private:
    std::vector<RUDOPartitionResultBuffer*> mAll;
    std::vector<RUDOPartitionResultBuffer*> mFree;
};
