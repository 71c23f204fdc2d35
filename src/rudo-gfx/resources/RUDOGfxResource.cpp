// The GPU resource life cycle.
//
// Sections: construction; description and scheduling; creation; binding;
// release, renewal and destruction; Lua calls.
#include "rudo-gfx/resources/RUDOGfxResource.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

// Moves a GPU resource through its states, from described to bindable and back. FinishInit
// schedules work with the clerk, and either the clerk's update (Affirm) or a draw (Bind),
// whichever comes first, runs it through the subclass's operations. DoCPUAffirm makes the CPU
// data, then the native objects, and the created event that reaches OnGfxEvent sets the ready
// state. Script calls act at once in the single-thread loop and otherwise wait for the clerk's
// update. FinishInit, Affirm and Bind leave an abandoned resource alone.
RUDOGfxResourceClerk* Clerk() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    return mgr ? &mgr->GetResourceClerk() : nullptr;
}

uint32_t RenderCount() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render ? render->GetRenderCount() : 0;
}

// Lua may run here: always in the single-thread loop, else only inside
// the hand-off.
bool CanCallLua() {
    RUDOGfxResourceClerk* clerk = Clerk();
    return !clerk || clerk->CanCallLua();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

RUDOGfxResource::RUDOGfxResource() {
    JB_RTTI_INIT(RUDOInstanceEventSource);
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->InsertResource(this);
}

RUDOGfxResource::~RUDOGfxResource() {
    // Takes the object out of the clerk's lists before its links die with it. The subclass part is
    // already destroyed here, so its GPU operations cannot be called from this point.
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->RemoveResource(this);
    mReloader.Clear();
}

void RUDOGfxResource::OnClearDirty() {}

JBGfx* RUDOGfxResource::ActiveGfx() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    return mgr ? mgr->GetActiveGfx() : nullptr;
}

// Unsigned subtraction stays right when the 32-bit count wraps: last bind 0xFFFFFFFE and count 3
// give 5.
uint32_t RUDOGfxResource::GetAge() const { return RenderCount() - mLastBind; }

// ---------------------------------------------------------------------------
// Description and scheduling

void RUDOGfxResource::FinishInit() {
    if (mState == STATE_ABANDONED) return;
    if (mState == STATE_UNINITIALIZED || mState == STATE_ERROR) {
        // Set before scheduling, because ScheduleForGPUCreate turns down the uninitialised and
        // error states.
        mState = STATE_READY_FOR_CPU_CREATE;
        ScheduleForGPUCreate(DRAWING_PIPELINE);
        return;
    }
    ScheduleForGPUUpdate();
}

bool RUDOGfxResource::ScheduleForGPUCreate(uint32_t pipeline) {
    if (mState == STATE_READY_TO_BIND) return true;
    if (mState == STATE_UNINITIALIZED || mState == STATE_ERROR) return false;
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->ScheduleForGPUCreate(this, pipeline);
    return true;
}

bool RUDOGfxResource::ScheduleForGPUUpdate() {
    if (mState != STATE_READY_TO_BIND) return false;
    mState = STATE_GPU_UPDATE_PENDING;
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->ScheduleForGPUCreate(this, DRAWING_PIPELINE);
    return true;
}

// ---------------------------------------------------------------------------
// Creation

bool RUDOGfxResource::DoCPUCreate() {
    switch (mState) {
        case STATE_UNINITIALIZED:
        case STATE_ERROR:
        case STATE_ABANDONED: return false;
        case STATE_READY_TO_BIND: return true;
        case STATE_READY_FOR_CPU_CREATE: mState = OnCPUCreate() ? STATE_READY_FOR_GPU_CREATE : STATE_ERROR; break;
        default: break;
    }
    return mState != STATE_ERROR;
}

bool RUDOGfxResource::DoCPUAffirm() {
    switch (mState) {
        case STATE_UNINITIALIZED:
        case STATE_ERROR:
        case STATE_ABANDONED: return false;
        case STATE_READY_TO_BIND: return true;
        default: break;
    }
    if (mState == STATE_READY_FOR_CPU_CREATE) mState = OnCPUCreate() ? STATE_READY_FOR_GPU_CREATE : STATE_ERROR;
    // Also stops a resource whose creation is still pending, so OnGPUCreate is not run twice for
    // it.
    if (mState != STATE_READY_FOR_GPU_CREATE) return false;
    mState = STATE_GPU_CREATE_PENDING;
    if (!OnGPUCreate()) {
        mState = STATE_ERROR;
        return false;
    }
    // OnGfxEvent takes this event and sets the ready state. Until it arrives, or without an active
    // interface, the resource stays in GPU create pending and the result is false.
    if (JBGfx* gfx = ActiveGfx()) gfx->Event(this, GFX_EVENT_CREATED, 0);
    OnCPUDestroy();
    return mState == STATE_READY_TO_BIND;
}

void RUDOGfxResource::OnGfxEvent(uint32_t event, uintptr_t) {
    if (event != GFX_EVENT_CREATED) return;
    // Set before the listeners run, so a listener that asks for the state or binds finds the
    // resource ready.
    mState = STATE_READY_TO_BIND;
    RaiseCreated();
}

void RUDOGfxResource::RaiseCreated() {
    if (CanCallLua()) {
        // Cleared so that an entry still queued with the clerk does not raise the event a second
        // time.
        mCreatedEventPending = false;
        InvokeListener(GFX_EVENT_CREATED);
        return;
    }
    mCreatedEventPending = true;
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->QueueCreatedEvent(this);
}

bool RUDOGfxResource::Affirm() {
    if (mState == STATE_ABANDONED) return false;
    if (mState == STATE_GPU_UPDATE_PENDING) {
        mState = OnGPUUpdate() ? STATE_READY_TO_BIND : STATE_ERROR;
        return mState == STATE_READY_TO_BIND;
    }
    // The reloader goes first because it may describe the content again: if it calls FinishInit on
    // a resource in error, the state becomes ready for CPU create and DoCPUAffirm can build it in
    // this same call.
    InvokeReloader();
    DoCPUAffirm();
    return mState == STATE_READY_TO_BIND;
}

void RUDOGfxResource::AffirmFromScript() {
    RUDOGfxResourceClerk* clerk = Clerk();
    if (clerk && clerk->IsAsync()) {
        // No native work on the thread that runs Lua: the next clerk update
        // on the render thread does it.
        if (mState != STATE_READY_TO_BIND && mState != STATE_ABANDONED) ScheduleForGPUCreate(DRAWING_PIPELINE);
        return;
    }
    Affirm();
}

// ---------------------------------------------------------------------------
// Binding

int32_t RUDOGfxResource::Bind() {
    if (mState == STATE_GPU_UPDATE_PENDING) {
        mState = OnGPUUpdate() ? STATE_READY_TO_BIND : STATE_ERROR;
    } else if (mState != STATE_READY_TO_BIND && mState != STATE_ABANDONED) {
        if (HasReloader() && !CanCallLua()) {
            // Its reloader is Lua: the creation waits for the next clerk
            // update, inside the hand-off.
            ScheduleForGPUCreate(DRAWING_PIPELINE);
            return mState;
        }
        InvokeReloader();
        DoCPUAffirm();
    }
    if (mState == STATE_READY_TO_BIND) {
        // Restarts the age that CanSoftRelease measures; a failed bind leaves the old stamp.
        mLastBind = RenderCount();
        OnGPUBind();
    }
    return mState;
}

void RUDOGfxResource::Unbind() { OnGPUUnbind(); }

// ---------------------------------------------------------------------------
// Release, renewal and destruction

bool RUDOGfxResource::CanSoftRelease(uint32_t age) const {
    // An abandoned resource stays gone, and one never described has nothing
    // to rebuild from: releasing either would only queue a creation that
    // cannot succeed.
    if (mState == STATE_ERROR || mState == STATE_ABANDONED || mState == STATE_UNINITIALIZED) return false;
    // Last bind at 100 and count 160 give age 60: a limit of 60 releases, 61 does not. A limit of
    // 0 passes at whatever age.
    return GetAge() >= age;
}

bool RUDOGfxResource::SoftRelease(uint32_t age) {
    if (!CanSoftRelease(age)) return false;
    OnCPUDestroy();
    OnGPUDeleteOrDiscard(true);
    // Back to the first step: the clerk's next pass over the drawing list rebuilds the content, or
    // a Bind does so sooner.
    mState = STATE_READY_FOR_CPU_CREATE;
    ScheduleForGPUCreate(DRAWING_PIPELINE);
    return true;
}

void RUDOGfxResource::Renew() {
    // An abandoned resource stays gone (it has left the bookkeeping, so only
    // a direct call reaches it here).
    if (mState == STATE_UNINITIALIZED || mState == STATE_ERROR || mState == STATE_ABANDONED) return;
    // False because the old context took the native objects with it: the handles are forgotten,
    // not queued for deletion.
    OnGPUDeleteOrDiscard(false);
    // Set before the reloader runs: if the state were still ready to bind, a FinishInit inside the
    // reloader would schedule an update of objects that are gone.
    mState = STATE_READY_FOR_CPU_CREATE;
    InvokeReloader();
    DoCPUAffirm();
}

void RUDOGfxResource::Destroy() {
    OnGPUDeleteOrDiscard(true);
    OnCPUDestroy();
    if (mState != STATE_ABANDONED) mState = STATE_UNINITIALIZED;
}

bool RUDOGfxResource::SoftReleaseFromScript(uint32_t age) {
    RUDOGfxResourceClerk* clerk = Clerk();
    if (!clerk || !clerk->IsAsync()) return SoftRelease(age);
    // The handles and state belong to the render thread while it draws: the
    // release waits for the hand-off.
    if (!CanSoftRelease(age) || mAbandonRequested) return false;
    // SoftRelease tests the age again at the hand-off, so a bind in between can still keep the
    // resource despite the true returned here. A second request before then overwrites the age.
    mReleaseRequested = true;
    mReleaseAge = age;
    clerk->QueueScriptRequest(this);
    return true;
}

void RUDOGfxResource::AbandonFromScript() {
    RUDOGfxResourceClerk* clerk = Clerk();
    if (!clerk || !clerk->IsAsync()) {
        Abandon();
        return;
    }
    mAbandonRequested = true;
    clerk->QueueScriptRequest(this);
}

void RUDOGfxResource::QueueOwnRequest() {
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->QueueScriptRequest(this);
}

void RUDOGfxResource::RunScriptRequests() {
    RunOwnRequests();
    bool abandon = mAbandonRequested, release = mReleaseRequested;
    // Cleared before acting, so a request made while the work below runs is kept for a later
    // round. With both flags set the abandon wins and the release is dropped.
    mAbandonRequested = mReleaseRequested = false;
    if (abandon) Abandon();
    else if (release) SoftRelease(mReleaseAge);
}

void RUDOGfxResource::Abandon() {
    if (mState != STATE_ABANDONED) {
        OnGPUDeleteOrDiscard(true);
        OnCPUDestroy();
        mState = STATE_ABANDONED;
    }
    // Outside the test above, so a repeated call still takes out entries queued since.
    if (RUDOGfxResourceClerk* clerk = Clerk()) clerk->RemoveResource(this);
}

// ---------------------------------------------------------------------------
// Lua calls

void RUDOGfxResource::SetReloader(RUDOLuaState& state, int index) {
    if (state.IsType(index, LUA_TFUNCTION)) {
        mReloader.SetRef(this, state, index);
    } else {
        mReloader.Clear();
    }
    InvokeReloader();
}

bool RUDOGfxResource::InvokeReloader() {
    if (mReloader.IsEmpty() || !CanCallLua()) return false;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return false;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mReloader.PushRef(state)) return false;
    // The outcome is not looked at: true below means the function was called, not that it
    // succeeded.
    state.DebugCall(0, 0);
    return true;
}
