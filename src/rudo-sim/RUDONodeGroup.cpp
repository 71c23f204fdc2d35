// Node groups (list, deferred queue, processing loop) and the node manager.
#include "rudo-sim/RUDONodeGroup.h"

#include "rudo-sim/RUDONode.h"

// ---------------------------------------------------------------------------
// Group

RUDONodeGroup::RUDONodeGroup() { JB_RTTI_INIT(RUDOLuaObject); }

RUDONodeGroup::~RUDONodeGroup() {
    {
        RUDOScopedMutexLock lock(mListLock);
        for (RUDONode* node = mHead; node; node = node->mNext) {
            if (node->mNodeGroup == this) node->mNodeGroup = nullptr;
        }
        ResetLocked();
    }
    // Queued nodes are let go; none of them may name this group any more.
    RUDOScopedMutexLock lock(mPendingLock);
    for (uint64_t i = 0; i < mPending.Count(); ++i) {
        RUDONode* node = mPending.data[i];
        node->mDeferPending = 0;
        if (node->mNodeGroup == this) node->mNodeGroup = nullptr;
        node->Release();
    }
    mPending.Reset();
}

bool RUDONodeGroup::IsListed(const RUDONode* node) const { return node->mPrev || node->mNext || mHead == node; }

void RUDONodeGroup::LinkBetween(RUDONode* prev, RUDONode* node, RUDONode* next) {
    // A node placed where a pass's cursor waits (just before the node it
    // goes on with) is reached by that pass.
    for (Walk* walk = mWalk; walk; walk = walk->outer) {
        if (walk->gone && walk->next == next) walk->next = node;
    }
    node->mPrev = prev;
    node->mNext = next;
    if (prev) prev->mNext = node;
    else mHead = node;
    if (next) next->mPrev = node;
    else mTail = node;
}

void RUDONodeGroup::Append(RUDONode* node) {
    RUDOScopedMutexLock lock(mListLock);
    LinkBetween(mTail, node, nullptr);
    node->AssignOrderKey();
}

void RUDONodeGroup::InsertBefore(RUDONode* anchor, RUDONode* node) {
    RUDOScopedMutexLock lock(mListLock);
    if (anchor->mNodeGroup == this && anchor->mPrev) LinkBetween(anchor->mPrev, node, anchor);
    else LinkBetween(nullptr, node, mHead);
    node->AssignOrderKey();
}

void RUDONodeGroup::InsertAfter(RUDONode* anchor, RUDONode* node) {
    RUDOScopedMutexLock lock(mListLock);
    if (anchor->mNodeGroup == this && anchor->mNext) LinkBetween(anchor, node, anchor->mNext);
    else LinkBetween(mTail, node, nullptr);
    node->AssignOrderKey();
}

void RUDONodeGroup::Remove(RUDONode* node) {
    RUDOScopedMutexLock lock(mListLock);
    // A node that is not in this list is left alone: unlinking it here
    // would cut another list.
    if (!IsListed(node)) {
        node->mOrderKey = 0;
        return;
    }
    // A pass whose cursor is on this node goes on with the one after it.
    for (Walk* walk = mWalk; walk; walk = walk->outer) {
        if (walk->gone ? walk->next == node : walk->node == node) {
            walk->gone = true;
            walk->next = node->mNext;
        }
    }
    if (node->mPrev) node->mPrev->mNext = node->mNext;
    else mHead = node->mNext;
    if (node->mNext) node->mNext->mPrev = node->mPrev;
    else mTail = node->mPrev;
    node->mPrev = node->mNext = nullptr;
    node->mOrderKey = 0;
}

bool RUDONodeGroup::Defer(RUDONode* node) {
    RUDOScopedMutexLock lock(mPendingLock);
    if (node->mDeferPending == 0) {
        // A node still listed (the last update stopped at its iteration
        // limit) keeps its state: made IDLE it would be listed a second time
        // at the flush.
        bool listed;
        {
            RUDOScopedMutexLock listLock(mListLock);
            listed = IsListed(node);
        }
        if (!listed) node->mState = RUDONode::STATE_IDLE;
        mPending.Push(node);
        node->mDeferPending = 1;
        node->Retain();
    }
    return true;
}

void RUDONodeGroup::FlushDeferred() {
    {
        RUDOScopedMutexLock lock(mPendingLock);
        for (uint64_t i = 0; i < mPending.Count(); ++i) {
            RUDONode* node = mPending.data[i];
            node->mDeferPending = 0;
            node->ScheduleUpdate();
            node->Release();
        }
        mPending.Reset();
    }
    Update();
}

void RUDONodeGroup::RunPass() {
    // The next node is read after each update: nodes appended during a
    // pass are reached in the same pass. When the update took its node out
    // of the list, the cursor tells where the pass goes on.
    //
    // Each node is met through memory the caches have not seen since the
    // last step: while one updates, the next one is asked for what its
    // update reads (its list fields arrived a node earlier) and the one
    // after it for its list fields.
    bool outermost = mWalk == nullptr;
    if (outermost) mPassOrder.clear();
    Walk walk{nullptr, nullptr, false, mWalk};
    mWalk = &walk;
    for (RUDONode* node = mHead; node;) {
        walk.node = node;
        walk.gone = false;
        if (outermost) mPassOrder.push_back(node);
        if (RUDONode* next = node->mNext) {
            next->PrefetchUpdateFields();
            if (RUDONode* after = next->mNext) {
                __builtin_prefetch(after);
                __builtin_prefetch(&after->mNext);
            }
        }
        node->ProcessUpdate();
        node = walk.gone ? walk.next : node->mNext;
    }
    mWalk = walk.outer;
}

void RUDONodeGroup::Update() {
    if (mWalk) {
        // Called from inside one of this group's passes (a node's update or
        // listener): the scheduled nodes are updated now, and the list is
        // left for the running call to finish.
        RunPass();
        return;
    }
    uint32_t passes = 0;
    while (mDirty && passes < mMaxIterations) {
        mDirty = false;
        RunPass();
        ++passes;
    }
    if (mDirty) return;  // the limit was reached: continue from here next time
    RUDOScopedMutexLock lock(mListLock);
    ResetLocked();
}

void RUDONodeGroup::Reset() {
    RUDOScopedMutexLock lock(mListLock);
    ResetLocked();
}

void RUDONodeGroup::ResetLocked() {
    // Running passes end: nothing is listed any more.
    for (Walk* walk = mWalk; walk; walk = walk->outer) {
        walk->gone = true;
        walk->next = nullptr;
    }
    // The list is usually the one the last pass walked, in the same order:
    // the nodes some way ahead are asked for from that record (a wrong
    // guess only costs the request).
    constexpr size_t kAhead = 16;
    const size_t hints = mPassOrder.size();
    size_t i = 0;
    RUDONode* node = mHead;
    while (node) {
        if (i + kAhead < hints) {
            // Its list fields lie in the node's first two lines; no member
            // is named, as the node may be gone.
            const char* ahead = reinterpret_cast<const char*>(mPassOrder[i + kAhead]);
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + 64, 1);
        }
        ++i;
        RUDONode* next = node->mNext;
        node->mOrderKey = 0;
        node->mState = RUDONode::STATE_IDLE;
        node->mPrev = node->mNext = nullptr;
        node = next;
    }
    mHead = mTail = nullptr;
}

// ---------------------------------------------------------------------------
// Manager

RUDONodeMgr::RUDONodeMgr() {
    JB_RTTI_INIT(RUDOLuaObject);
    mUpdateGroup = new RUDONodeGroup;
    mUpdateGroup->Retain();
    mRenderGroup = new RUDONodeGroup;
    mRenderGroup->mRenderGroup = 1;
    mRenderGroup->Retain();
    mCurrentGroup = mUpdateGroup;
}

RUDONodeMgr::~RUDONodeMgr() {
    mCurrentGroup = nullptr;
    if (mUpdateGroup) mUpdateGroup->Release();
    if (mRenderGroup) mRenderGroup->Release();
}

void RUDONodeMgr::Update() { mUpdateGroup->Update(); }

void RUDONodeMgr::SyncRenderGroup() {
    mRenderGroup->SetDeferring(false);
    mRenderGroup->FlushDeferred();
    mRenderGroup->SetDeferring(true);
}
