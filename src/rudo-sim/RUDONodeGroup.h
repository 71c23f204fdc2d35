// The ordered update list of one group of nodes, its deferred queue, and
// the per-context node manager with its update and render groups.
//
// Nodes place themselves (RUDONode::ScheduleUpdate decides what and where);
// the group keeps the doubly linked list through the nodes' mPrev/mNext,
// and its Update runs passes over the list while nodes keep getting
// scheduled, at most mMaxIterations passes per call.
//
// A pass may meet any edit of the list made by the updates it runs: the
// node being updated may leave the list (moved to another group), the group
// may be reset or updated again from inside an update. Each running pass
// keeps a cursor that the list operations repair, so the pass goes on with
// the node that followed the one taken out (or ends, after a reset). An
// update called from inside a pass runs one pass of its own and leaves the
// list to the running call.
//
// While a group defers (the render group between hand-overs), scheduling
// one of its nodes only queues it, retained, in the pending array;
// FlushDeferred schedules the queued nodes and runs the group's update.
//
// Locks: the pending lock is taken before the list lock, never the other
// way round. The passes themselves run without a lock.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanStack.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOMutex.h"

class RUDONode;

class RUDONodeGroup : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDONodeGroup)

    RUDONodeGroup();
    ~RUDONodeGroup() override;

    void Append(RUDONode* node);
    void InsertBefore(RUDONode* anchor, RUDONode* node);
    void InsertAfter(RUDONode* anchor, RUDONode* node);
    void Remove(RUDONode* node);
    // Queues the node when deferring (once, retained); false when not deferring.
    bool DeferSchedule(RUDONode* node) { return mDeferring == 1 && Defer(node); }
    void SetDeferring(bool on) { mDeferring = on ? 1 : 0; }
    bool IsDeferring() const { return mDeferring != 0; }
    void FlushDeferred();
    void Update();
    // Every listed node becomes IDLE with key 0; the list is emptied.
    void Reset();

    // Read by the nodes: whether the list holds the node.
    bool IsListed(const RUDONode* node) const;

    // Fields, in order.
    RUDOMutex mListLock;
    RUDOMutex mPendingLock;
    RUDONode* mHead = nullptr;
    RUDONode* mTail = nullptr;
    uint32_t mDeferring = 0;
    bool mDirty = false;
    uint32_t mMaxIterations = 3;
    JBLeanStack<RUDONode*, 64> mPending;
    uint32_t mRenderGroup = 0;

private:
    // The queueing half of DeferSchedule, while deferring is on.
    bool Defer(RUDONode* node);
    // A running pass's cursor: the node being updated and, once that node
    // has left the list, the node the pass goes on with. Passes nest (an
    // update may run the group's update again), innermost first.
    struct Walk {
        RUDONode* node;
        RUDONode* next;
        bool gone;
        Walk* outer;
    };

    void LinkBetween(RUDONode* prev, RUDONode* node, RUDONode* next);
    // One pass over the list, updating every scheduled node.
    void RunPass();
    // Empties the list, every node IDLE with key 0 (list lock held).
    void ResetLocked();

    Walk* mWalk = nullptr;  // the innermost running pass, or none
    // The nodes the last outermost pass met, in its order: the reset after
    // the update walks the same list and asks for the nodes ahead from
    // here. Only addresses to prefetch; never read through.
    std::vector<RUDONode*> mPassOrder;
};

class RUDONodeMgr : public JBContextClass<RUDONodeMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDONodeMgr)

    RUDONodeMgr();
    ~RUDONodeMgr() override;

    // The update group's update, once per simulation step.
    void Update();
    RUDONodeGroup* GetUpdateGroup() const { return mUpdateGroup; }
    RUDONodeGroup* GetRenderGroup() const { return mRenderGroup; }
    // The group a newly built node joins.
    RUDONodeGroup* GetCurrentGroup() const { return mCurrentGroup; }
    // The render-state hand-over's part: flush the render group's queue on
    // the calling (render) thread, then defer again.
    void SyncRenderGroup();

    RUDONodeGroup* mUpdateGroup = nullptr;
    RUDONodeGroup* mRenderGroup = nullptr;
    RUDONodeGroup* mCurrentGroup = nullptr;
};
