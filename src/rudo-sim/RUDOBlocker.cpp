// Blockers.
#include "rudo-sim/RUDOBlocker.h"

RUDOBlocker::RUDOBlocker() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOBlocker::~RUDOBlocker() {
    // Both sides of the relation are cut, so neither a list nor a waiter keeps a pointer to this
    // object.
    ClearBlocker();
    UnblockAll();
}

void RUDOBlocker::SetBlocker(RUDOBlocker* blocker) {
    if (blocker == mBlocker) return;
    if (mBlocker) mBlocker->RemoveBlocked(this);
    if (!blocker) return;
    mBlocker = blocker;
    mNextBlocked = blocker->mBlockedList;
    blocker->mBlockedList = this;
}

void RUDOBlocker::ClearBlocker() {
    if (mBlocker) mBlocker->RemoveBlocked(this);
}

void RUDOBlocker::RemoveBlocked(RUDOBlocker* object) {
    // Walking the link fields instead of the nodes lets the head and a later entry be unlinked by
    // the same assignment.
    for (RUDOBlocker** at = &mBlockedList; *at; at = &(*at)->mNextBlocked) {
        if (*at != object) continue;
        *at = object->mNextBlocked;
        object->mBlocker = nullptr;
        object->mNextBlocked = nullptr;
        // Runs last, when the object is already off the list, so the hook sees it unblocked.
        object->OnUnblock();
        return;
    }
}

void RUDOBlocker::UnblockAll() {
    RUDOBlocker* object = mBlockedList;
    mBlockedList = nullptr;
    while (object) {
        RUDOBlocker* next = object->mNextBlocked;
        object->mBlocker = nullptr;
        object->mNextBlocked = nullptr;
        object = next;
    }
}
