// Actions: attaching, passes, the update walk, and the action stack.
//
// Sections: construction, virtual defaults, attaching, updating, stack manager.
#include "rudo-sim/RUDOAction.h"

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "jb-util/JBDeviceTime.h"
#include "rudo-sim/RUDOSim.h"

// ---------------------------------------------------------------------------
// Construction

RUDOAction::RUDOAction() { JB_RTTI_INIT(RUDOLuaObject, RUDOInstanceEventSource); }

RUDOAction::~RUDOAction() {
    // Every child leaves with its stop events.
    while (JBLeanLink<RUDOAction>* link = mChildren.Head()) link->Owner()->Attach(nullptr, false);
    // Still in a parent's list (its holds were dropped when the runtime
    // closed): unlinked, and the parent told, so that a tree forgets a root
    // that is gone.
    if (mLink.IsLinked()) {
        mLink.Remove();
        if (mParent) mParent->OnLostChild(this);
    }
}

// ---------------------------------------------------------------------------
// Virtual defaults

void RUDOAction::OnUnblock() { mPass = 0; }

void RUDOAction::OnLostChild(RUDOAction*) {}

const char* RUDOAction::GetDebugInfo() { return TypeName(); }

RUDOAction* RUDOAction::GetDefaultParentHook() { return nullptr; }

bool RUDOAction::IsDone() { return (mFlags & FLAGS_AUTO_STOP) && mChildren.IsEmpty(); }

void RUDOAction::OnStart() { InvokeListenerWithSelf(EVENT_START); }

void RUDOAction::OnStop() {
    InvokeListenerWithSelf(EVENT_STOP);
    mFlags &= ~FLAGS_ITERATING;
    // A stop listener that started the action again has given it the pass
    // it is to run in.
    if (!mParent) mPass = 0;
    InvokeListenerWithSelf(EVENT_POST_STOP);
}

void RUDOAction::OnUpdate(double) {}

RUDOAction* RUDOAction::GetDefaultParent() { return GetDefaultParentHook(); }

// ---------------------------------------------------------------------------
// Attaching

bool RUDOAction::IsAncestorOrSelf(const RUDOAction* action) const {
    for (const RUDOAction* a = action; a; a = a->mParent) {
        if (a == this) return true;
    }
    return false;
}

uint32_t RUDOAction::PassUnder(const RUDOAction* parent, bool defer) const {
    uint32_t pass = parent->mPass + (defer ? 1u : 0u);
    if (defer || mRanPass == NEVER_RAN) return pass;
    // Under a parent whose walk runs now, in the pass this action already
    // ran in: the walk would visit it again.
    if ((parent->mFlags & FLAGS_ITERATING) && mRanPass == parent->mPass) return pass + 1;
    // Under a parent the running pass has still to update (one pass behind
    // the outermost update's): that update would visit it again.
    RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
    if (stack && !stack->mStack.IsEmpty()) {
        uint32_t now = stack->mStack.data[0]->mPass;
        if (mRanPass == now && parent->mPass + 1 == now) return now + 1;
    }
    return pass;
}

void RUDOAction::Attach(RUDOAction* parent, bool defer) {
    if (parent == mParent) return;
    if (parent && IsAncestorOrSelf(parent)) return;  // would make the tree cyclic

    Retain();  // for the duration of the call
    if (parent) parent->LuaRetain(this);

    RUDOAction* old = mParent;
    if (old) {
        // The cursor of a walk over the old parent's children steps past
        // this action. Tested by pointer alone: a listener that stopped the
        // old parent during its walk has cleared its iterating flag.
        if (old->mNextChildIt == &mLink) {
            old->mNextChildIt = mLink.Next();
            if (old->mNextChildIt) old->mNextChildIt->Owner()->Retain();
            Release();
        }
        mLink.Remove();
        old->OnLostChild(this);
        ClearBlocker();
        UnblockAll();
        mParent = nullptr;
        old->LuaRelease(this);
        if (!parent) {
            OnStop();
            Release();
            return;
        }
    }

    mParent = parent;
    parent->mChildren.PushBack(&mLink);
    if ((parent->mFlags & FLAGS_ITERATING) && !parent->mNextChildIt) {
        // The running walk has passed its last child: it visits this one.
        parent->mNextChildIt = &mLink;
        Retain();
    }
    uint32_t pass = PassUnder(parent, defer);
    if (mPass > pass && !mChildren.IsEmpty()) {
        for (JBLeanLink<RUDOAction>* link = mChildren.Head(); link; link = link->Next()) link->Owner()->ResetPass(pass);
    }
    mPass = pass;
    if (!old && !(mFlags & FLAGS_PAUSED)) OnStart();
    Release();
}

void RUDOAction::Start(RUDOAction* parent, bool defer) {
    if (!parent) {
        RUDOActionStackMgr* stack = RUDOActionStackMgr::Affirm();
        parent = stack ? stack->GetDefaultParent() : nullptr;
    }
    // Held across: an action nobody else holds may be let go by Attach.
    Retain();
    Attach(parent, defer);
    mFlags &= ~FLAGS_PAUSED;
    Release();
}

void RUDOAction::Stop() {
    Retain();
    Attach(nullptr, false);
    mFlags &= ~FLAGS_PAUSED;
    Release();
}

bool RUDOAction::IsBusy() { return mParent && !IsDone(); }

bool RUDOAction::IsPaused() const {
    for (const RUDOAction* a = this; a; a = a->mParent) {
        if (a->mFlags & FLAGS_PAUSED) return true;
    }
    return false;
}

void RUDOAction::SetPaused(bool paused) {
    if (paused) mFlags |= FLAGS_PAUSED;
    else mFlags &= ~FLAGS_PAUSED;
}

void RUDOAction::SetAutoStop(bool autoStop) {
    if (autoStop) mFlags |= FLAGS_AUTO_STOP;
    else mFlags &= ~FLAGS_AUTO_STOP;
}

void RUDOAction::ResetPass(uint32_t pass) {
    if (mPass > pass && !mChildren.IsEmpty()) {
        for (JBLeanLink<RUDOAction>* link = mChildren.Head(); link; link = link->Next()) link->Owner()->ResetPass(pass);
    }
    mPass = pass;
}

// ---------------------------------------------------------------------------
// Updating

void RUDOAction::Update(RUDOActionStackMgr* stack, RUDOActionTree* tree, double step) {
    if ((mFlags & FLAGS_PAUSED) || (mParent && mParent->IsPaused()) || IsBlocked()) return;
    stack->Push(this);

    bool profiling = tree && tree->mProfilingEnabled;
    double start = profiling ? JBDeviceTime::GetTimeInSeconds() : 0.0;

    mPass = mParent ? mParent->mPass : mPass + 1;
    if (mPass == 0xFFFFFFFFu) ResetPass(0);
    mRanPass = mPass;
    step *= static_cast<double>(mThrottle);

    InvokeListenerWithSelf(EVENT_ACTION_PRE_UPDATE);
    OnUpdate(step);
    InvokeListenerWithSelf(EVENT_ACTION_POST_UPDATE);

    if (profiling) {
        double took = JBDeviceTime::GetTimeInSeconds() - start;
        if (took >= 0.005) {
            RUDOLogMgr::LogF(nullptr, LOG_STATUS, "RUDOAction::Update(%p: %s [%s]) step %.2f ms took %.2f ms\n",
                             static_cast<void*>(this), TypeName(), GetDebugInfo(), step * 1000.0, took * 1000.0);
        }
    }

    // The walk: the cursor is the next child to visit, and that child holds
    // a reference while it is the cursor, so anything may be detached
    // during a child's update.
    mFlags |= FLAGS_ITERATING;
    mNextChildIt = mChildren.Head();
    if (mNextChildIt) mNextChildIt->Owner()->Retain();
    while (mNextChildIt) {
        RUDOAction* child = mNextChildIt->Owner();
        mNextChildIt = mNextChildIt->Next();
        if (mNextChildIt) mNextChildIt->Owner()->Retain();
        if (child->mParent && child->mPass <= mPass) child->Update(stack, tree, step);
        child->Release();
    }
    mFlags &= ~FLAGS_ITERATING;
    mNextChildIt = nullptr;

    if (IsDone()) Attach(nullptr, false);
    stack->Pop();
}

// ---------------------------------------------------------------------------
// Stack manager

RUDOAction* RUDOActionStackMgr::GetDefaultParent() {
    if (!mStack.IsEmpty()) {
        for (RUDOAction* a = mStack.Top(); a; a = a->mParent) {
            if (RUDOAction* parent = a->GetDefaultParent()) return parent;
        }
    }
    RUDOSim* sim = RUDOSim::Get();
    RUDOActionTree* tree = sim ? sim->GetActionMgr() : nullptr;
    return tree ? tree->GetDefaultParent() : nullptr;
}
