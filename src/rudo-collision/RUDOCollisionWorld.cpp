/*
 * Finds overlapping pairs of collision props once per update and reports them to one Lua callback.
 * A pass walks the active list, gathers the hulls in each prop's world box and visits them with an
 * overlap handler, whose hits come back through HandleOverlap to make or refresh records and send
 * events. Records not confirmed by the end of a prop's turn are swept. The pass number stamped on
 * a prop marks its turn as done, which keeps a pair from being tested twice. Callbacks may remove
 * props at many points, so the code checks mWorld again after them and holds removed props until
 * the outermost busy section ends.
 */
#include "rudo-collision/RUDOCollisionWorld.h"

#include <new>

#include "jb-core/jb_alloc.h"
#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOPartitionResult.h"

// --- records and the pool -----------------------------------------------------------------

void RUDOOverlapHandler::OnOverlap(const JBBounds& bounds) {
    // Both ids are passed as 0, so a pair of props shares one record however many of their quads
    // overlap, and the last hit's bounds stay in it.
    if (!mPropA || !mPropB) return;
    if (RUDOCollisionWorld* world = mPropA->GetWorld()) world->HandleOverlap(*mPropA, 0, *mPropB, 0, bounds);
}

// Hands out a constructed record that is in no list yet, or null when memory or the chunk limit
// runs out. A limit of 0 means no limit; a limit of 2 allows 2 * 64 = 128 live records.
RUDOPropOverlap* RUDOCollisionWorld::AllocOverlap() {
    if (mFree.IsEmpty()) {
        if (mChunkLimit && mChunks.Count() >= mChunkLimit) return nullptr;
        auto* chunk = static_cast<RUDOPropOverlap*>(jb_malloc(sizeof(RUDOPropOverlap) * POOL_CHUNK_SIZE));
        if (!chunk) return nullptr;
        if (!mChunks.Push(chunk)) {
            jb_free(chunk);
            return nullptr;
        }
        // In address order, so the chunk's last record is handed out first.
        for (uint32_t i = 0; i < POOL_CHUNK_SIZE; ++i) mFree.Push(chunk + i);
    }
    RUDOPropOverlap* overlap = mFree.Pop();
    // Pool memory is raw until this point: each record is constructed on its way out and destroyed
    // on its way back in.
    new (overlap) RUDOPropOverlap();
    overlap->mListLink.owner = overlap;
    return overlap;
}

void RUDOCollisionWorld::FreeOverlap(RUDOPropOverlap* overlap) {
    overlap->~RUDOPropOverlap();  // unlinks it from the overlap list
    mFree.Push(overlap);
}

// --- the world ----------------------------------------------------------------------------

RUDOCollisionWorld::RUDOCollisionWorld() { JB_RTTI_INIT(RUDOAction, RUDOPartition); }

RUDOCollisionWorld::~RUDOCollisionWorld() {
    // No script hears of what the world's end does to its props.
    mCallback.Clear();
    // Every prop leaves now, while this world's hooks still run: each loses
    // its records and its world pointer instead of keeping them into a dead
    // world.
    RUDOPartition::Clear();
    while (JBLeanLink<RUDOPropOverlap>* link = mOverlapList.head) FreeOverlap(link->owner);
    mActiveList.Clear();
    // The free stack points into these chunks, so they go only after every record has been
    // destroyed, and the stack is emptied with them.
    for (uint64_t i = 0; i < mChunks.Count(); ++i) jb_free(mChunks[i]);
    mChunks.Reset();
    mFree.Reset();
}

void RUDOCollisionWorld::OnUpdate(double) {
    RUDODrawShapeRetained::Reset();
    ProcessOverlaps();
}

bool RUDOCollisionWorld::IsActive(const RUDOCollisionProp& prop) const { return prop.mActiveLink.list == &mActiveList; }

// The old callback is dropped first, so nil or a missing argument leaves none.
void RUDOCollisionWorld::SetCallback(RUDOLuaState& state, int index) {
    mCallback.Clear();
    if (!lua_isnoneornil(state, index)) mCallback.SetRef(state, index);
}

void RUDOCollisionWorld::InvokeCallback(uint32_t event, RUDOCollisionProp* a, RUDOCollisionProp* b,
                                        const JBBounds* bounds) {
    if (mCallback.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mCallback.PushRef(state)) return;
    state.Push(static_cast<double>(event));
    state.Push(static_cast<RUDOLuaObject*>(a));
    state.Push(static_cast<RUDOLuaObject*>(b));
    int args = 3;
    // Bounds add their values after the three fixed arguments, and only when their status is OK; a
    // callback must expect them to be absent.
    if (bounds && bounds->mStatus == JBBounds::BOUNDS_OK) args += state.Push(bounds->mBox);
    state.DebugCall(args, 0);
}

// --- the pass -----------------------------------------------------------------------------

// A section in which callbacks may run while the world walks its lists.
class RUDOCollisionBusy {
public:
    // Sections nest, as a callback can start another pass or sweep; only the outermost one to end
    // releases the held props.
    explicit RUDOCollisionBusy(RUDOCollisionWorld& world) : mWorld(world) { ++mWorld.mBusy; }
    ~RUDOCollisionBusy() { mWorld.EndBusy(); }
    RUDOCollisionBusy(const RUDOCollisionBusy&) = delete;
    RUDOCollisionBusy& operator=(const RUDOCollisionBusy&) = delete;

private:
    RUDOCollisionWorld& mWorld;
};

void RUDOCollisionWorld::EndBusy() {
    if (--mBusy != 0) return;
    while (!mLeftWhileBusy.IsEmpty()) LuaRelease(mLeftWhileBusy.Pop());
}

void RUDOCollisionWorld::ProcessOverlaps() {
    // mOverlapPass is raised only after the walk, so during it a prop stamped with this number is
    // done and mOverlapPass + 1 names the running pass.
    uint32_t pass = mOverlapPass + 1;
    RUDOCollisionBusy busy(*this);
    JBLeanLink<RUDOCollisionProp>* link = mActiveList.head;
    while (link) {
        RUDOCollisionProp& prop = *link->owner;
        ProcessProp(prop, pass);
        JBLeanLink<RUDOCollisionProp>* next;
        if (prop.mActiveLink.list == &mActiveList) {
            // The successor is read before the prop may leave the list below:
            // a removed link has no successor any more.
            next = link->next;
            // An untouched prop leaves the list but keeps its overlap records, so a pair at rest
            // stays recorded without being tested again.
            if (!prop.mTouched) prop.mActiveLink.Remove();
        } else {
            // A callback took the prop out of the list (it left the world):
            // its position is lost, so walk again from the head; what was
            // processed in this pass is passed over.
            next = mActiveList.head;
            while (next && next->owner->mOverlapPass == pass) next = next->next;
        }
        // Cleared only after the test above, so a touch given by an earlier prop's turn still
        // keeps this one in the list.
        prop.mTouched = false;
        link = next;
    }
    mOverlapPass = pass;
}

void RUDOCollisionWorld::ProcessProp(RUDOCollisionProp& prop, uint32_t pass) {
    // A record whose partner has had its turn in this pass is kept as it stands, because the loop
    // below skips that partner. The others start unkept and must be found again. With A before B,
    // A's turn confirms or ends the record, and B's turn leaves it alone.
    for (RUDOPropOverlapLink* l = prop.mOverlapLinks; l; l = l->mNext)
        l->mOverlap->mKept = l->mOther->mProp->mOverlapPass == pass;
    RUDOPartitionResultMgr* results = RUDOPartitionResultMgr::Affirm();
    RUDOPartitionResultHandle buffer = results->Acquire();
    GatherHullsInBox(*buffer, prop.GetWorldBounds().mBox, RUDOCollisionProp::GetTypeID(), 0xFFFFFFFFu);
    RUDOPartitionResult* found = buffer->GetResults();
    uint32_t count = buffer->GetCount();
    // A callback run by a visit may take the prop or a gathered hull out of the world, so both are
    // checked again on each round.
    for (uint32_t i = 0; i < count && prop.mWorld == this; ++i) {
        RUDOCollisionProp* other = AsType<RUDOCollisionProp>(found[i].mHull);
        if (!other || other == &prop || other->mWorld != this) continue;
        // One matching direction is enough: category 1 against mask 1 lets the pair through even
        // if the reverse test gives 0.
        if (!(prop.mCategory & other->mMask) && !(prop.mMask & other->mCategory)) continue;
        if (other->mOverlapPass == pass) continue;
        RUDOOverlapHandler handler;
        handler.mCalculateBounds =
            ((prop.mOverlapFlags | other->mOverlapFlags) & RUDOCollisionProp::OVERLAP_CALCULATE_BOUNDS) != 0;
        RUDOCollisionPrimVisitor::VisitProps(handler, prop, *other);
    }
    PruneOverlaps(prop);
    prop.mOverlapPass = pass;
}

void RUDOCollisionWorld::HandleOverlap(RUDOCollisionProp& a, uint32_t idA, RUDOCollisionProp& b, uint32_t idB,
                                       const JBBounds& bounds) {
    if (a.mWorld != this || b.mWorld != this) return;
    // The flags are joined, so a pair gets an event when either of its props asks for it.
    uint32_t flags = a.mOverlapFlags | b.mOverlapFlags;
    if (flags & RUDOCollisionProp::OVERLAP_EVENTS_LIFECYCLE) AffirmOverlap(a, idA, b, idB, bounds);
    if (flags & (RUDOCollisionProp::OVERLAP_EVENTS_ON_UPDATE | RUDOCollisionProp::OVERLAP_EVENTS_CONTINUOUS)) {
        a.mTouchPass = b.mTouchPass = mOverlapPass + 1;
        InvokeCallback(OVERLAP_UPDATE, &a, &b, &bounds);
        if (flags & RUDOCollisionProp::OVERLAP_EVENTS_CONTINUOUS) {
            // The callback may have removed b. Otherwise b joins the back of the list and still
            // gets its turn in this pass, and the touch keeps both props for the next one.
            if (b.mWorld == this) MakeActive(b);
            a.mTouched = b.mTouched = true;
        }
    }
}

void RUDOCollisionWorld::AffirmOverlap(RUDOCollisionProp& a, uint32_t idA, RUDOCollisionProp& b, uint32_t idB,
                                       const JBBounds& bounds) {
    // Each prop's list holds its own half of a record, so searching a's list finds the pair
    // whichever side a was on when it was made. A known pair is refreshed without a second BEGIN.
    for (RUDOPropOverlapLink* l = a.mOverlapLinks; l; l = l->mNext) {
        if (l->mID == idA && l->mOther->mProp == &b && l->mOther->mID == idB) {
            l->mOverlap->mKept = true;
            l->mOverlap->mBounds = bounds;
            return;
        }
    }
    RUDOPropOverlap* r = AllocOverlap();
    // Without a record there is no BEGIN either; the pair is tried afresh the next time it is
    // found.
    if (!r) return;
    r->mKept = true;
    r->mBounds = bounds;
    r->mLeft = {idA, &a, &r->mRight, r, a.mOverlapLinks};
    a.mOverlapLinks = &r->mLeft;
    r->mRight = {idB, &b, &r->mLeft, r, b.mOverlapLinks};
    b.mOverlapLinks = &r->mRight;
    mOverlapList.PushBack(&r->mListLink);
    // Announced last, when both halves are linked. The callback may end the record, so r must not
    // be used after it.
    InvokeCallback(OVERLAP_BEGIN, &a, &b, &bounds);
}

// Splits the prop's records into kept and ended ones. Kept links are pushed back at the head,
// which reverses them: 1, 2, 3 becomes 3, 2, 1.
template <class Keep>
void RUDOCollisionWorld::SweepOverlaps(RUDOCollisionProp& prop, Keep keep, bool events) {
    RUDOCollisionBusy busy(*this);
    // First every record to end leaves both props' lists and the world's,
    // chained through its left half; no callback runs yet.
    RUDOPropOverlapLink* l = prop.mOverlapLinks;
    prop.mOverlapLinks = nullptr;
    RUDOPropOverlap* ended = nullptr;
    RUDOPropOverlap* last = nullptr;
    while (l) {
        RUDOPropOverlapLink* next = l->mNext;
        RUDOPropOverlap* record = l->mOverlap;
        if (keep(*record)) {
            l->mNext = prop.mOverlapLinks;
            prop.mOverlapLinks = l;
        } else {
            RUDOCollisionProp* other = l->mOther->mProp;
            // Walks by the address of each pointer, so the partner's half is cut out the same way
            // at the head as in the middle.
            for (RUDOPropOverlapLink** at = &other->mOverlapLinks; *at;) {
                if ((*at)->mOverlap == record) *at = (*at)->mNext;
                else at = &(*at)->mNext;
            }
            record->mListLink.Remove();
            record->mLeft.mNext = nullptr;  // in the order of the prop's list
            if (last) last->mLeft.mNext = &record->mLeft;
            else ended = record;
            last = record;
        }
        l = next;
    }
    // Then each goes back to the pool and is announced.
    while (ended) {
        RUDOPropOverlap* record = ended;
        // The successor and the partner are read before the record returns to the pool, since the
        // callback below may cause it to be reused.
        ended = record->mLeft.mNext ? record->mLeft.mNext->mOverlap : nullptr;
        RUDOCollisionProp* other = record->mLeft.mProp == &prop ? record->mRight.mProp : record->mLeft.mProp;
        FreeOverlap(record);
        // The swept prop comes first in END, so the order can differ from the pair's BEGIN.
        if (events && ((other->mOverlapFlags | prop.mOverlapFlags) & RUDOCollisionProp::OVERLAP_EVENTS_LIFECYCLE))
            InvokeCallback(OVERLAP_END, &prop, other, nullptr);
    }
}

void RUDOCollisionWorld::PruneOverlaps(RUDOCollisionProp& prop) {
    SweepOverlaps(
        prop, [](const RUDOPropOverlap& r) { return r.mKept; }, true);
}

void RUDOCollisionWorld::ClearOverlaps(RUDOCollisionProp& prop) {
    SweepOverlaps(
        prop, [](const RUDOPropOverlap&) { return false; }, true);
}

void RUDOCollisionWorld::ForgetProp(RUDOCollisionProp& prop) {
    SweepOverlaps(
        prop, [](const RUDOPropOverlap&) { return false; }, false);
    prop.mWorld = nullptr;
}

// New entries go to the back, where a walk in progress still reaches them; a prop already linked
// keeps its place.
void RUDOCollisionWorld::MakeActive(RUDOCollisionProp& prop) {
    if (!prop.mActiveLink.IsLinked()) mActiveList.PushBack(&prop.mActiveLink);
}

// --- hooks --------------------------------------------------------------------------------

void RUDOCollisionWorld::OnInsertHull(RUDOPartitionHull& hull) {
    RUDOCollisionProp* prop = AsType<RUDOCollisionProp>(&hull);
    if (!prop || prop->mWorld == this) return;
    prop->mWorld = this;
    // A prop without flags starts no tests of its own but can still be found by an active one.
    if (prop->mOverlapFlags) MakeActive(*prop);
}

void RUDOCollisionWorld::OnRemoveHull(RUDOPartitionHull& hull) {
    RUDOCollisionProp* prop = AsType<RUDOCollisionProp>(&hull);
    if (!prop) return;
    ClearOverlaps(*prop);
    // Tested after the END callbacks above, which may have changed the list.
    if (IsActive(*prop)) prop->mActiveLink.Remove();
    prop->mWorld = nullptr;
    // The partition lets go of the prop after this hook; a pass or sweep in
    // progress may still hold it in its walk, its results or its records.
    if (mBusy && mLeftWhileBusy.Push(prop)) LuaRetain(prop);
}

// --- debug replay -------------------------------------------------------------------------

void RUDOCollisionWorld::DrawDebugFront() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    if ((captured ? GetCapturedSize() : GetRecordedSize()) == 0) return;
    RUDODraw* draw = RUDODraw::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!draw || !gfx || !draw->Bind()) return;
    // Replay starts from an identity model matrix, so a transform left by an earlier draw cannot
    // shift the lines.
    gfx->GetGfxState().SetMtxIdentity(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    if (captured) ReplayCaptured();
    else Replay();
}
