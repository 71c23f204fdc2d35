// RUDOCollisionWorld: the engine's own collision system, independent of the
// physics engine. A spatial partition of RUDOCollisionProp objects and an
// action: once per step (and on "processOverlaps") it finds the pairs of
// active props whose shapes overlap, keeps a record per pair that asks for
// one, and tells its one Lua callback when an overlap begins, is seen again
// or ends:
//
//     callback(OVERLAP_BEGIN, propA, propB [, xMin, yMin, zMin, xMax, yMax, zMax])
//
// Props enter the active list when they are inserted or updated with
// non-zero overlap flags, and leave it after a pass in which nothing kept
// them (continuous pairs do). Records come from a pool of 64-record chunks
// and are recycled, so a warm pass allocates nothing but what the result
// buffers need.
//
// Props that a callback removes from the world during a pass (or while the
// records of a prop are ended) stay alive until that work is done and take
// no further part in it. Records are ended in two steps: first taken out of
// every list, then announced, so a callback never meets a half-ended one.
//
// Sections: records and the pool; the world; the pass; hooks; debug replay.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanList.h"
#include "jb-core/JBLeanStack.h"
#include "rudo-collision/RUDOCollisionPrimVisitor.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-render/RUDODrawShapeRetained.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-sim/RUDOAction.h"

class RUDOCollisionProp;
struct RUDOPropOverlap;

// --- records and the pool -----------------------------------------------------------------

// The half of an overlap record that belongs to one prop.
struct RUDOPropOverlapLink {
    uint32_t mID;
    RUDOCollisionProp* mProp;
    RUDOPropOverlapLink* mOther;
    RUDOPropOverlap* mOverlap;
    RUDOPropOverlapLink* mNext;
};

// One overlapping pair: the left half for the prop that was processed when
// the overlap was found, the right half for its partner.
struct RUDOPropOverlap {
    RUDOPropOverlapLink mLeft;
    RUDOPropOverlapLink mRight;
    JBBounds mBounds;
    bool mKept;
    JBLeanLink<RUDOPropOverlap> mListLink;
};

// The overlap visitor of a pass: each quad pair found overlapping goes to
// the world of prop A.
class RUDOOverlapHandler : public RUDOOverlap {
public:
    void OnOverlap(const JBBounds& bounds) override;
};

// --- the world ----------------------------------------------------------------------------

class RUDOCollisionWorld : public RUDOAction, public virtual RUDOPartition, public RUDODrawShapeRetained {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCollisionWorld)

    enum : uint32_t { OVERLAP_BEGIN = 0, OVERLAP_END = 1, OVERLAP_UPDATE = 2 };
    enum : uint32_t { POOL_CHUNK_SIZE = 64 };

    RUDOCollisionWorld();
    ~RUDOCollisionWorld() override;

    // --- action ---------------------------------------------------------------------------
    bool IsDone() override { return false; }
    void OnUpdate(double step) override;

    // --- partition hooks ------------------------------------------------------------------
    void OnInsertHull(RUDOPartitionHull& hull) override;
    void OnRemoveHull(RUDOPartitionHull& hull) override;
    // The recording of the last pass; in the two-thread loop the one the
    // hand-over copied (the next pass records meanwhile).
    void DrawDebugFront() override;
    void CaptureDebug() override { CaptureRecording(); }

    // --- the pass -------------------------------------------------------------------------
    void ProcessOverlaps();
    void HandleOverlap(RUDOCollisionProp& a, uint32_t idA, RUDOCollisionProp& b, uint32_t idB, const JBBounds& bounds);
    void AffirmOverlap(RUDOCollisionProp& a, uint32_t idA, RUDOCollisionProp& b, uint32_t idB, const JBBounds& bounds);
    void PruneOverlaps(RUDOCollisionProp& prop);
    void ClearOverlaps(RUDOCollisionProp& prop);
    // A prop that dies while still in the world (the holds of a closing
    // runtime go in any order): its records go without events.
    void ForgetProp(RUDOCollisionProp& prop);
    void MakeActive(RUDOCollisionProp& prop);
    void InvokeCallback(uint32_t event, RUDOCollisionProp* a, RUDOCollisionProp* b, const JBBounds* bounds);

    // Keeps the value at the stack index as the callback; nil empties it.
    void SetCallback(RUDOLuaState& state, int index);
    void ClearCallback() { mCallback.Clear(); }

    // --- inspection -----------------------------------------------------------------------
    uint32_t GetOverlapPass() const { return mOverlapPass; }
    uint64_t GetActiveCount() const { return mActiveList.Count(); }
    uint64_t GetOverlapCount() const { return mOverlapList.Count(); }
    uint64_t GetChunkCount() const { return mChunks.Count(); }
    bool IsActive(const RUDOCollisionProp& prop) const;

    // --- fields ---------------------------------------------------------------------------
    uint32_t mOverlapPass = 0;
    JBLeanList<RUDOCollisionProp> mActiveList;
    JBLeanList<RUDOPropOverlap> mOverlapList;
    uint64_t mChunkLimit = 0;
    JBLeanStack<RUDOPropOverlap*, 1> mChunks;
    JBLeanStack<RUDOPropOverlap*, 64> mFree;
    RUDOLuaStrongRef mCallback;

private:
    RUDOPropOverlap* AllocOverlap();
    void FreeOverlap(RUDOPropOverlap* overlap);
    // Detaches the prop's list and keeps the links whose records `keep`
    // says to keep; the rest end their records.
    template <class Keep>
    void SweepOverlaps(RUDOCollisionProp& prop, Keep keep, bool events);
    void ProcessProp(RUDOCollisionProp& prop, uint32_t pass);

    friend class RUDOCollisionBusy;
    void EndBusy();

    // Passes and sweeps in progress (callbacks may start more).
    uint32_t mBusy = 0;
    // Props removed while busy, held until the outermost section ends.
    JBLeanStack<RUDOCollisionProp*, 16> mLeftWhileBusy;
};
