// The wait relation: an object waits on at most one blocker, and a blocker
// keeps the singly linked list of the objects waiting on it.
//
//     action->SetBlocker(other);   // action waits on other (and is skipped by updates)
//     action->ClearBlocker();      // stops waiting: OnUnblock runs
//     other->UnblockAll();         // releases every waiter, without OnUnblock
#pragma once

#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOBlocker : public virtual RUDOLuaObject {
public:
    RUDOBlocker();
    ~RUDOBlocker() override;

    // Called when RemoveBlocked takes this object off its blocker's list.
    virtual void OnUnblock() {}

    bool IsBlocked() const { return mBlocker != nullptr; }
    void SetBlocker(RUDOBlocker* blocker);
    void ClearBlocker();
    // Takes `object` off this blocker's list (with its OnUnblock); an object
    // not in the list is not touched.
    void RemoveBlocked(RUDOBlocker* object);
    void UnblockAll();

    RUDOBlocker* mBlocker = nullptr;
    RUDOBlocker* mBlockedList = nullptr;
    RUDOBlocker* mNextBlocked = nullptr;
};
