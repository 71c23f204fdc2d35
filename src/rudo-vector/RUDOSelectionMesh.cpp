// The selection mesh's span bookkeeping (the pool, the two lists, adding,
// clearing and merging spans) and its drawing through the mesh.
#include "rudo-vector/RUDOSelectionMesh.h"

#include "jb-vfs/JBVfsStdio.h"

// Keeps which set owns which element range as spans threaded on two lists at once, one ordered by
// base across the sets and one chain per set, and hands a set's chain to the mesh to draw. Adding
// trims, splits or removes spans that overlap the new one, so neighbours in order are what each
// edit looks at. Records come from pooled chunks, and a removed record goes back to the free stack
// for reuse. The destructor frees the chunks, and the spans with them.
RUDOSelectionMesh::~RUDOSelectionMesh() { ClearAll(); }

// --- pool and lists ------------------------------------------------------------------------

RUDOSelectionSpan* RUDOSelectionMesh::AllocSpan(uint32_t set, uint64_t base, uint64_t top) {
    // The chunk is pushed from its last record to its first, so the stack hands out chunk[0] first
    // and then follows memory order. A reused record still holds its old links, which is why it is
    // reset before the new values go in.
    if (mFree.empty()) {
        RUDOSelectionSpan* chunk = new RUDOSelectionSpan[SPAN_CHUNK];
        mChunks.push_back(chunk);
        for (uint32_t i = SPAN_CHUNK; i-- > 0;) mFree.push_back(&chunk[i]);
    }
    RUDOSelectionSpan* span = mFree.back();
    mFree.pop_back();
    *span = RUDOSelectionSpan();
    span->mSet = set;
    span->mBase = base;
    span->mTop = top;
    return span;
}

// Trusts its arguments: the caller picks an order neighbour that keeps the bases sorted, and the
// set's slot must already exist because mSets is indexed without a check.
void RUDOSelectionMesh::InsertSpan(RUDOSelectionSpan* span, RUDOSelectionSpan* afterInOrder,
                                   RUDOSelectionSpan* afterInSet) {
    span->mPrevInOrder = afterInOrder;
    span->mNextInOrder = afterInOrder ? afterInOrder->mNextInOrder : mOrdered;
    if (span->mNextInOrder) span->mNextInOrder->mPrevInOrder = span;
    if (afterInOrder) afterInOrder->mNextInOrder = span;
    else mOrdered = span;

    RUDOMeshSpan*& head = mSets[span->mSet];
    span->mPrev = afterInSet;
    span->mNext = afterInSet ? afterInSet->mNext : head;
    if (span->mNext) span->mNext->mPrev = span;
    if (afterInSet) afterInSet->mNext = span;
    else head = span;
}

void RUDOSelectionMesh::RemoveSpan(RUDOSelectionSpan* span) {
    if (span->mPrevInOrder) span->mPrevInOrder->mNextInOrder = span->mNextInOrder;
    else mOrdered = span->mNextInOrder;
    if (span->mNextInOrder) span->mNextInOrder->mPrevInOrder = span->mPrevInOrder;
    if (span->mPrev) span->mPrev->mNext = span->mNext;
    else if (span->mSet < mSets.size() && mSets[span->mSet] == span) mSets[span->mSet] = span->mNext;
    if (span->mNext) span->mNext->mPrev = span->mPrev;
    FreeSpan(span);
}

// The new span goes in just before old, so for a moment both cover the same range. Old must be
// removed last, since its range and its predecessor are read first.
RUDOSelectionSpan* RUDOSelectionMesh::ReplaceSpan(RUDOSelectionSpan* old, uint32_t set, RUDOSelectionSpan* afterInSet) {
    RUDOSelectionSpan* span = AllocSpan(set, old->mBase, old->mTop);
    InsertSpan(span, old->mPrevInOrder, afterInSet);
    RemoveSpan(old);
    return span;
}

void RUDOSelectionMesh::AffirmSet(uint32_t set) {
    if (set >= mSets.size()) mSets.resize(uint64_t(set) + 1, nullptr);
}

// Gives p sole hold of its range against the spans after it, whatever their set. With p at [2,10)
// followed by [4,6) and [8,12), the first is removed and the second becomes [10,12). The walk can
// stop at the first span reaching past p, because later ones start even further on.
void RUDOSelectionMesh::ClipFollowing(RUDOSelectionSpan* p) {
    RUDOSelectionSpan* q = p->mNextInOrder;
    while (q && q->mBase <= p->mTop) {
        if (q->mTop > p->mTop) {
            q->mBase = p->mTop;
            return;
        }
        // RemoveSpan puts q on the free stack, so its successor is taken beforehand.
        RUDOSelectionSpan* next = q->mNextInOrder;
        RemoveSpan(q);
        q = next;
    }
}

// --- span operations ----------------------------------------------------------------------

void RUDOSelectionMesh::AddSelection(uint32_t set, uint64_t base, uint64_t top) {
    if (top < base) return;
    AffirmSet(set);
    RUDOSelectionSpan *s = nullptr, *r = nullptr;
    // Finds two neighbours in one pass: s, the last span starting before base in any set, and r,
    // the last such span of this set. They give the new span its place in the order and in the
    // chain.
    for (RUDOSelectionSpan* it = mOrdered; it && it->mBase < base; it = it->mNextInOrder) {
        s = it;
        if (it->mSet == set) r = it;
    }
    if (!s) {
        RUDOSelectionSpan* span = AllocSpan(set, base, top);
        InsertSpan(span, nullptr, nullptr);
        ClipFollowing(span);
    } else if (s->mTop < base) {
        RUDOSelectionSpan* span = AllocSpan(set, base, top);
        InsertSpan(span, s, r);
        // s ends before base, so it keeps its range and just the spans behind the new one can
        // overlap it.
        ClipFollowing(span);
    } else if (s->mTop > top) {
        // s reaches past both ends. If set 0 holds [0,10) and set 1 adds [3,6), the result is
        // [0,3), [3,6) and [6,10), the outer two in set 0. The tail b copies s->mTop, so s may be
        // shortened only afterwards.
        if (s->mSet == set) return;
        RUDOSelectionSpan* a = AllocSpan(set, base, top);
        RUDOSelectionSpan* b = AllocSpan(s->mSet, top, s->mTop);
        InsertSpan(a, s, r);
        InsertSpan(b, a, s);
        s->mTop = base;
    } else if (s->mSet == set) {
        // s overlaps or touches the new range in the same set, so it grows instead of gaining a
        // neighbour: [0,3) plus [3,6) becomes [0,6). A span of the same set that starts exactly at
        // the new top stays separate.
        s->mTop = top;
        ClipFollowing(s);
    } else {
        s->mTop = base;
        RUDOSelectionSpan* span = AllocSpan(set, base, top);
        InsertSpan(span, s, r);
        ClipFollowing(span);
    }
}

// Each removal moves the chain head on, which ends the loop. The slot stays, empty, so the numbers
// of the other sets do not change.
void RUDOSelectionMesh::ClearSet(uint32_t set) {
    if (set >= mSets.size()) return;
    while (mSets[set]) RemoveSpan(static_cast<RUDOSelectionSpan*>(mSets[set]));
}

void RUDOSelectionMesh::ClearRange(uint32_t set, uint64_t base, uint64_t top) {
    if (set >= mSets.size()) return;
    RUDOSelectionSpan* span = mOrdered;
    while (span && !(span->mSet == set && span->mBase <= top && span->mTop >= base)) span = span->mNextInOrder;
    if (!span) return;
    // The span sticks out on both sides, so it is split: clearing [3,6) from [0,10) leaves [0,3)
    // and a new [6,10). No other span can lie inside that range, so the work is done.
    if (span->mBase < base && span->mTop > top) {
        InsertSpan(AllocSpan(set, top, span->mTop), span, span);
        span->mTop = base;
        return;
    }
    while (span && span->mBase < top) {
        RUDOSelectionSpan* next = span->mNextInOrder;
        // Spans of other sets are stepped over untouched. One of this set keeps the part before
        // base or the part from top on, and goes entirely when it lies within the range.
        if (span->mSet == set) {
            if (span->mBase < base) {
                span->mTop = base;
            } else if (span->mTop > top) {
                span->mBase = top;
                return;
            } else {
                RemoveSpan(span);
            }
        }
        span = next;
    }
}

void RUDOSelectionMesh::MergeSets(uint32_t target, uint32_t source) {
    if (target == source || source >= mSets.size()) return;
    AffirmSet(target);
    RUDOSelectionSpan* last = nullptr;
    // The first span has no predecessor to join with, so it is handled before the loop.
    if (mOrdered && mOrdered->mSet == source) last = ReplaceSpan(mOrdered, target, nullptr);
    RUDOSelectionSpan* r = mOrdered ? mOrdered->mNextInOrder : nullptr;
    while (r) {
        // r now names the replacement, so the next pointer and the join test below read live
        // links, not those of the freed record.
        if (r->mSet == source) r = ReplaceSpan(r, target, last);
        RUDOSelectionSpan* next = r->mNextInOrder;
        if (r->mSet == target) {
            RUDOSelectionSpan* s = r->mPrevInOrder;
            // Joins only when the direct predecessor in order is also in target and ends where r
            // begins: [0,3) and [3,6) become [0,6).
            if (s && s->mSet == target && s->mTop == r->mBase) {
                s->mTop = r->mTop;
                RemoveSpan(r);
            } else {
                last = r;
            }
        }
        r = next;
    }
    mSets[source] = nullptr;
}

// An emptied set is offered again before the table grows. Nothing is reserved: a result equal to
// the set count becomes a real slot when AddSelection uses it.
uint32_t RUDOSelectionMesh::FindFreeSet() const {
    for (size_t i = 0; i < mSets.size(); ++i)
        if (!mSets[i]) return static_cast<uint32_t>(i);
    return static_cast<uint32_t>(mSets.size());
}

// Free records, chains and the ordered list all point into the chunks, so they are dropped
// together with them. The mesh stays set.
void RUDOSelectionMesh::ClearAll() {
    for (RUDOSelectionSpan* chunk : mChunks) delete[] chunk;
    mChunks.clear();
    mFree.clear();
    mSets.clear();
    mOrdered = nullptr;
}

// The count is the modulus for drawing: with 4 sets, index 5 draws set 1. Adding to a higher set
// later grows the table and so changes the wrap.
void RUDOSelectionMesh::ReserveSets(uint32_t count) {
    ClearAll();
    mSets.assign(count, nullptr);
}

const RUDOMeshSpan* RUDOSelectionMesh::GetSetSpans(uint32_t index) const {
    if (!mMesh || mSets.empty()) return nullptr;
    return mSets[index % mSets.size()];
}

// --- drawing and printing ---------------------------------------------------------------

void RUDOSelectionMesh::Draw(uint32_t index) {
    // The mesh receives the index as given, not the wrapped set number.
    if (const RUDOMeshSpan* spans = GetSetSpans(index)) mMesh->DrawSpans(index, spans);
}

void RUDOSelectionMesh::BeginDrawBatch() {
    if (mMesh) mMesh->BeginDrawBatch();
}

void RUDOSelectionMesh::EndDrawBatch() {
    if (mMesh) mMesh->EndDrawBatch();
}

void RUDOSelectionMesh::SetMesh(RUDOMesh* mesh) {
    SetDeck(mesh);
    mMesh = mesh;
}

void RUDOSelectionMesh::PrintSet(uint32_t set) const {
    if (set >= mSets.size()) return;
    jb_printf("set %d - ", int(set));
    for (const RUDOMeshSpan* s = mSets[set]; s; s = s->mNext)
        jb_printf("%s%d:[%d-%d]", s == mSets[set] ? "" : ", ", int(set + 1), int(s->mBase), int(s->mTop));
    jb_printf("\n");
}

void RUDOSelectionMesh::PrintAll() const {
    for (const RUDOSelectionSpan* s = mOrdered; s; s = s->mNextInOrder)
        jb_printf("%s%d:[%d-%d]", s == mOrdered ? "" : ", ", int(s->mSet + 1), int(s->mBase), int(s->mTop));
    jb_printf("\n");
}
