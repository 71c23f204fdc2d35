// The render manager. Sections: the hand-over and the frame; the render
// table; pending fonts; frame grabs.
#include "rudo-gfx/frame/RUDORenderMgr.h"

#include <lua.hpp>

#include "jb-gfx/JBGfx.h"
#include "jb-util/JBDeviceTime.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaObject.h"

namespace {
// Queues the object once under the lock, holding a count on it, and takes
// the queue out whole.
template <class T>
void RenderQueueOnce(std::mutex& guard, std::vector<T*>& queue, T* object) {
    if (!object) return;
    std::lock_guard<std::mutex> lock(guard);
    for (T* queued : queue)
        if (queued == object) return;
    object->Retain();
    queue.push_back(object);
}
template <class T>
std::vector<T*> RenderQueueTake(std::mutex& guard, std::vector<T*>& queue) {
    std::vector<T*> taken;
    std::lock_guard<std::mutex> lock(guard);
    taken.swap(queue);
    return taken;
}
}  // namespace

RUDORenderMgr::~RUDORenderMgr() {
    for (RUDOPendingFont* font : RenderQueueTake(mPendingFontLock, mPendingFonts)) font->Release();
    for (std::vector<RUDOFrameBuffer*>* list : {&mPendingGrabs, &mFrameGrabs, &mGrabsInFlight}) {
        for (RUDOFrameBuffer* fb : *list) fb->Release();
        list->clear();
    }
    mDrawables.Reset();
    mStepRecord.Clear();
    mFrameStepRecord.Clear();
    mRenderTable.Clear();
}

void RUDORenderMgr::SyncRenderState() {
    mRenderState = STATE_SYNCING;
    ++mHandOvers;
    // The last frame is drawn: its counts go back first, while the update
    // thread waits. An object only the frame kept (the collector took it
    // since) goes now, ending the links that follow it, before the render
    // group's update below: the one-thread loop's frame updates the group
    // after the collector, and a node updated while such a parent still
    // stood would keep its transform and colour after the parent went.
    mDrawables.Release();
    if (mPublishTasks) mPublishTasks();
    InvokeListener(EVENT_PRE_SYNC_RENDER_STATE);
    double start = JBDeviceTime::GetTimeInSeconds();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (gfx) gfx->GetPipelineClerk().BeginFrame(gfx->GetGfxState());
    // Glyphs are placed before the props capture what they draw, and their
    // page images are uploaded by the resource update below.
    ProcessPendingFonts();
    if (mFlushRenderGroup) mFlushRenderGroup();
    InvokeListener(EVENT_POST_SYNC_RENDER_STATE);
    if (mCaptureDebugLines) mCaptureDebugLines();
    if (gfx) gfx->GetResourceClerk().Update();
    // What scripts drew since the last hand-over goes to the next frame. A
    // record no frame has played yet (a late render thread skips the frame
    // of a hand-over to catch up, and may take the next hand-over first)
    // keeps its commands, the new ones after them: none is lost.
    if (mFrameStepPlayed) mFrameStepRecord.Clear();
    mFrameStepRecord.Append(mStepRecord);
    mFrameStepPlayed = false;
    if (gfx) mHandOverPenColor = gfx->GetGfxState().mState.mPenColor;
    // The last frame's grabs complete here, before the table is collected:
    // a callback may arm the next grab or change what is drawn.
    CompleteGrabs();
    TakePendingGrabs();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!mRenderTable.IsEmpty() && runtime) {
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        int top = state.GetTop();
        mRenderTable.PushRef(state);
        RUDODrawableWalk::CollectRenderTable(mDrawables, state, -1);
        lua_settop(static_cast<lua_State*>(state), top);
    }
    // What the capture itself wrote for the frame (a mesh copied for the
    // render side) reaches the device before the frame draws it.
    if (gfx && gfx->GetResourceClerk().GetDrawingCount() > 0) gfx->GetResourceClerk().Update();
    mLastSyncDuration = JBDeviceTime::GetTimeInSeconds() - start;
    mTotalTime += mLastSyncDuration;
    mRenderState = STATE_IDLE;
}

bool RUDORenderMgr::RequestAsync(bool async, const char*& report) {
    report = nullptr;
    if (!mLoopChosen) {
        SetAsync(async);
        return true;
    }
    if (async != IsAsync() && !mSaidLateAsync) {
        mSaidLateAsync = true;
        report = async ? "RUDORenderMgr.setAsync: the one-thread loop was chosen when main.lua returned and stays: "
                         "call RUDORenderMgr.setAsync(true) in main.lua, before its first frame\n"
                       : "RUDORenderMgr.setAsync: the two-thread loop was chosen when main.lua returned and stays: "
                         "call RUDORenderMgr.setAsync(false) in main.lua, before its first frame\n";
    }
    return false;
}

const char* RUDORenderMgr::ClearRenderTable() {
    mRenderTable.Clear();
    if (mSaidClearedRender) return nullptr;
    mSaidClearedRender = true;
    return "RUDORenderMgr.setRender(nil) clears what each frame draws: the window shows nothing until setRender is "
           "given what to draw, such as a table of layers ({layer})\n";
}

void RUDORenderMgr::Render() {
    mRenderState = STATE_RENDERING;
    // The one-thread loop has no hand-over: the render group's nodes are
    // updated here, once a frame before it is drawn, as the hand-over would.
    if (!IsAsync() && mFlushRenderGroup) mFlushRenderGroup();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) {
        mRenderState = STATE_IDLE;
        return;
    }
    RUDOGfxState& state = gfx->GetGfxState();
    gfx->GetPipelineClerk().BeginFrame(state);
    double start = JBDeviceTime::GetTimeInSeconds();
    bool async = IsAsync();
    if (!async) gfx->GetResourceClerk().Update();
    if (RUDOFrameBuffer* fb = gfx->GetDefaultFrameBuffer()) fb->SetNeedsClear(true);
    JBGfx* api = gfx->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
    if (!api) {
        mRenderState = STATE_IDLE;
        return;
    }
    api->Comment("RENDER MGR RENDER");
    PlayStepRecords(async);
    if (!async) TakePendingGrabs();
    for (RUDOFrameBuffer* fb : mFrameGrabs) fb->mDrawnInFrame = false;
    state.PushFrameBuffer(gfx->GetDefaultFrameBuffer());
    if (async) {
        RUDODrawableWalk::DrawCollected(mDrawables, false);
    } else if (!mRenderTable.IsEmpty()) {
        if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) {
            RUDOScopedLuaState lua;
            runtime->GetScopedState(lua);
            int top = lua.GetTop();
            mRenderTable.PushRef(lua);
            RUDODrawableWalk::DrawRenderTable(lua, -1, false);
            lua_settop(static_cast<lua_State*>(lua), top);
        }
    }
    state.PopFrameBuffer();
    ReadBackGrabs();
    ++mFrames;
    const double duration = JBDeviceTime::GetTimeInSeconds() - start;
    mLastRenderDuration.store(duration, std::memory_order_relaxed);
    mTotalTime += duration;
    state.FinishFrame();
    mRenderState = STATE_IDLE;
    if (!async) CompleteGrabs();
}

void RUDORenderMgr::PlayStepRecords(bool async) {
    // Once: a frame drawn again before the next hand-over has the drawing
    // already (a canvas drawn into would get it twice). Its holds go back at
    // the hand-over, where the update thread waits.
    if (!mFrameStepPlayed) mFrameStepRecord.Draw(-1);
    mFrameStepPlayed = true;
    if (async) return;
    // Left by a two-thread loop turned off before its hand-over: drawn now,
    // the one thread being the only one.
    mFrameStepRecord.Clear();
    mStepRecord.Draw(-1);
    mStepRecord.Clear();
}

void RUDORenderMgr::PushRenderPass(RUDOLuaObject* object) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime || !object) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    int top = state.GetTop();
    mRenderTable.PushRef(state);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        mRenderTable.SetRef(state, -1);
    }
    int table = state.AbsIndex(-1);
    object->PushLuaUserdata(state);
    lua_rawseti(L, table, static_cast<int>(lua_objlen(L, table)) + 1);
    lua_settop(L, top);
}

void RUDORenderMgr::PushPendingFont(RUDOPendingFont* font) { RenderQueueOnce(mPendingFontLock, mPendingFonts, font); }

size_t RUDORenderMgr::GetPendingFontCount() {
    std::lock_guard<std::mutex> lock(mPendingFontLock);
    return mPendingFonts.size();
}

void RUDORenderMgr::ProcessPendingFonts() {
    // Taken out first: a pass may queue a font again for the next hand-over.
    for (RUDOPendingFont* font : RenderQueueTake(mPendingFontLock, mPendingFonts)) {
        font->ProcessPendingGlyphs();
        font->Release();
    }
}

// ---------------------------------------------------------------------------
// Frame grabs

void RUDORenderMgr::PushPendingGrab(RUDOFrameBuffer* frameBuffer) {
    RenderQueueOnce(mPendingGrabLock, mPendingGrabs, frameBuffer);
}

void RUDORenderMgr::TakePendingGrabs() {
    for (RUDOFrameBuffer* fb : RenderQueueTake(mPendingGrabLock, mPendingGrabs)) {
        bool listed = fb->IsGrabInFlight();
        for (RUDOFrameBuffer* f : mFrameGrabs) listed = listed || f == fb;
        // A grab completed or dropped since it was armed reads nothing.
        if (listed || !fb->mGrabPending) {
            fb->Release();
            continue;
        }
        fb->mRenderFlipGrab = fb->mFlipGrab;
        mFrameGrabs.push_back(fb);
    }
}

void RUDORenderMgr::ReadBackGrabs() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOFrameBuffer* window = gfx ? gfx->GetDefaultFrameBuffer() : nullptr;
    size_t kept = 0;
    for (RUDOFrameBuffer* fb : mFrameGrabs) {
        // The window's buffer is drawn every frame; another waits for a
        // frame that draws into it.
        if (fb != window && !fb->mDrawnInFrame) {
            mFrameGrabs[kept++] = fb;
            continue;
        }
        fb->ReadBackGrab();
        mGrabsInFlight.push_back(fb);
    }
    mFrameGrabs.resize(kept);
}

void RUDORenderMgr::CompleteGrabs() {
    // Taken out first: a callback may arm a grab again.
    std::vector<RUDOFrameBuffer*> flying;
    flying.swap(mGrabsInFlight);
    for (RUDOFrameBuffer* fb : flying) {
        if (fb->IsGrabInFlight() && !fb->CompleteArrivedGrab()) {
            mGrabsInFlight.push_back(fb);
            continue;
        }
        fb->Release();
    }
}
