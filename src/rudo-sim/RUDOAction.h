// Actions: the units of time-stepped work, arranged in a tree.
//
// Once per step the simulation updates the root of its tree, which updates
// its children depth first in list order, each with the step multiplied by
// the throttles on its path. An action is skipped while it or an ancestor is
// paused or while it waits on a blocker, and leaves the tree by itself when
// IsDone answers true after its update.
//
//     action->Start(nullptr, false);   // under the default parent (see RUDOActionStackMgr)
//     action->Attach(parent, true);    // deferred: first updated in the parent's next walk
//     action->Stop();
//
// A parent keeps each attached child alive natively and in Lua (LuaRetain);
// the child under the walk's cursor holds one more reference, so detaching
// children, siblings or the parent itself from inside an update is safe.
//
// Events (listener called with the action's userdata): EVENT_ACTION_PRE_UPDATE
// 2 and EVENT_ACTION_POST_UPDATE 3 around OnUpdate, EVENT_START 4 on joining
// the tree, EVENT_STOP 5 and EVENT_POST_STOP 6 on leaving it.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanList.h"
#include "jb-core/JBLeanStack.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-sim/RUDOBlocker.h"

class RUDOActionTree;
class RUDOActionStackMgr;

class RUDOAction : public RUDOBlocker, public virtual RUDOInstanceEventSource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAction)

    enum : uint32_t {
        EVENT_ACTION_PRE_UPDATE = 2,
        EVENT_ACTION_POST_UPDATE = 3,
        EVENT_START = 4,
        EVENT_STOP = 5,
        EVENT_POST_STOP = 6,
    };
    enum : uint32_t { FLAGS_AUTO_STOP = 0x01, FLAGS_PAUSED = 0x02, FLAGS_ITERATING = 0x08 };

    RUDOAction();
    ~RUDOAction() override;

    // --- virtual operations, in slot order (after the blocker's OnUnblock) --------------
    void OnUnblock() override;
    virtual void OnLostChild(RUDOAction* child);
    virtual const char* GetDebugInfo();
    virtual RUDOAction* GetDefaultParentHook();
    virtual bool IsDone();
    virtual void OnStart();
    virtual void OnStop();
    virtual void OnUpdate(double step);
    virtual RUDOAction* GetDefaultParent();

    // --- the tree -------------------------------------------------------------------------
    // Moves the action under `parent` (null detaches). Attaching under itself
    // or under one of its descendants is refused: the tree stays acyclic.
    void Attach(RUDOAction* parent, bool defer);
    void Detach() { Attach(nullptr, false); }
    void Start(RUDOAction* parent, bool defer);
    void StartDefault(bool defer) { Start(nullptr, defer); }
    void Stop();
    bool IsActive() const { return mParent != nullptr; }
    bool IsBusy();
    bool IsPaused() const;
    void SetPaused(bool paused);
    void SetAutoStop(bool autoStop);
    // Every descendant above `pass` comes down to it.
    void ResetPass(uint32_t pass);
    // One update of the action and its subtree, driven by `tree`.
    void Update(RUDOActionStackMgr* stack, RUDOActionTree* tree, double step);

    RUDOAction* GetParent() const { return mParent; }
    uint64_t GetChildCount() const { return mChildren.Count(); }

    // --- fields ---------------------------------------------------------------------------
    uint32_t mPass = 0;
    RUDOAction* mParent = nullptr;
    JBLeanList<RUDOAction> mChildren;
    JBLeanLink<RUDOAction> mLink{this};
    JBLeanLink<RUDOAction>* mNextChildIt = nullptr;
    float mThrottle = 1.0f;
    uint32_t mFlags = FLAGS_AUTO_STOP;
    // The pass of the action's last update (NEVER_RAN before the first): an
    // action that comes back into the tree during the pass it already ran in
    // (a timer restarted by its own stop listener, children cleared and added
    // again) waits for the next pass, so no pass can visit it without end.
    static constexpr uint32_t NEVER_RAN = 0xFFFFFFFFu;
    uint32_t mRanPass = NEVER_RAN;

private:
    bool IsAncestorOrSelf(const RUDOAction* action) const;
    // The pass this action receives when attached under `parent` now.
    uint32_t PassUnder(const RUDOAction* parent, bool defer) const;
};

// The per-context stack of the actions whose Update is running, outermost
// first; it tells where an action started without a parent goes.
class RUDOActionStackMgr : public JBContextClass<RUDOActionStackMgr, RTTIBase> {
public:
    RUDOActionStackMgr() { JB_RTTI_INIT(RTTIBase); }

    void Push(RUDOAction* action) { mStack.Push(action); }
    void Pop() {
        if (!mStack.IsEmpty()) mStack.Pop();
    }
    RUDOAction* GetCurrent() const { return mStack.IsEmpty() ? nullptr : mStack.Top(); }
    // From the innermost updating action upward, the first default parent
    // answered; otherwise the simulation's Lua-visible tree's root.
    RUDOAction* GetDefaultParent();

    JBLeanStack<RUDOAction*, 64> mStack;
};
