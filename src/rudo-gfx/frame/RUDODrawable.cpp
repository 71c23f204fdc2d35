#include "rudo-gfx/frame/RUDODrawable.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

#include <lua.hpp>

void RUDODrawableStack::Reset() {
    // Take the holds out first: a release may free an object whose own
    // stack is given back in turn.
    uint64_t n = mHolds.top;
    mItems.top = 0;
    mHolds.top = 0;
    for (uint64_t i = 0; i < n; ++i)
        if (RUDOLuaObject* held = mHolds.data[i]) held->Release();
    const size_t used = mRecordsUsed;
    mRecordsUsed = 0;
    for (size_t i = 0; i < used; ++i) mRecords[i]->Clear();
}

void RUDODrawableStack::Release() {
    if (mReleasing) return;
    mReleasing = true;
    // The stack's counts keep every listed drawable alive meanwhile.
    for (uint64_t i = 0; i < mItems.top; ++i)
        if (RUDODrawable* drawable = mItems.data[i]) drawable->ReleaseCapture();
    mReleasing = false;
    Reset();
}

RUDODrawRecord* RUDODrawableStack::OpenRecord() {
    if (mRecordsUsed && mItems.top && mItems.data[mItems.top - 1] == mRecords[mRecordsUsed - 1].get())
        return mRecords[mRecordsUsed - 1].get();
    if (mRecordsUsed == mRecords.size()) mRecords.push_back(std::make_unique<RUDODrawRecord>());
    RUDODrawRecord* record = mRecords[mRecordsUsed].get();
    if (!mItems.Push(record)) return nullptr;
    ++mRecordsUsed;
    return record;
}

void RUDODrawRecord::Draw(int32_t) {
    for (const std::function<void()>& command : mCommands) command();
}

bool RUDODrawableStack::Push(RUDODrawable* drawable, RUDOLuaObject* holder) {
    if (!mItems.Push(drawable)) return false;
    if (holder) {
        if (!mHolds.Push(holder)) return true;
        holder->Retain();
    }
    return true;
}

namespace {

// The engine object at idx when it is a drawable; null for anything else.
RUDODrawable* DrawableWalkObject(RUDOLuaState& state, int index, RUDOLuaObject** holder) {
    RUDOLuaObject* object = state.GetUserDataObject(index);
    if (!object) return nullptr;
    const RTTIBase* base = object;
    RUDODrawable* drawable = AsType<RUDODrawable>(base);
    if (drawable && holder) *holder = object;
    return drawable;
}

// Render tables deeper than this are refused: no sensible scene nests
// them so far, and each level costs native stack and a Lua stack slot.
constexpr size_t kMaxRenderTableDepth = 64;

// The tables being walked on this thread, outermost first. Walks nest
// through table layers (a layer drawn from a table walks its own table),
// so a table layer that lists itself is caught like a table that does.
thread_local std::vector<const void*> tWalkPath;

// The stack this thread is collecting into, innermost (a table layer's
// own collection nests inside the render manager's).
thread_local RUDODrawableStack* tCollecting = nullptr;

// Whether this context has been told about a refused render table: a
// cyclic table is met again every frame, and one line says it all.
class RUDODrawableWalkReport : public JBContextClass<RUDODrawableWalkReport, RTTIBase> {
public:
    RUDODrawableWalkReport() { JB_RTTI_INIT(RTTIBase); }
    bool mReported = false;
};

// True when the table may be entered; else the refusal is logged once.
bool DrawableWalkEnter(RUDOLuaState& state, const void* table) {
    const bool cyclic = std::find(tWalkPath.begin(), tWalkPath.end(), table) != tWalkPath.end();
    if (!cyclic && tWalkPath.size() < kMaxRenderTableDepth && lua_checkstack(state, 2)) {
        tWalkPath.push_back(table);
        return true;
    }
    RUDODrawableWalkReport* report = RUDODrawableWalkReport::Affirm();
    if (!report || !report->mReported) {
        if (report) report->mReported = true;
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "render table nested too deep or cyclic: the entry is skipped\n");
    }
    return false;
}

template <class Visit>
void DrawableWalkValue(RUDOLuaState& state, int index, Visit& visit) {
    lua_State* L = state;
    index = state.AbsIndex(index);
    switch (lua_type(L, index)) {
    case LUA_TTABLE: {
        if (!DrawableWalkEnter(state, lua_topointer(L, index))) break;
        size_t n = lua_objlen(L, index);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, static_cast<int>(i));
            DrawableWalkValue(state, -1, visit);
            lua_pop(L, 1);
        }
        tWalkPath.pop_back();
        break;
    }
    case LUA_TFUNCTION:
        lua_pushvalue(L, index);
        state.DebugCall(0, 0);
        break;
    case LUA_TUSERDATA: {
        RUDOLuaObject* holder = nullptr;
        if (RUDODrawable* drawable = DrawableWalkObject(state, index, &holder)) visit(drawable, holder);
        break;
    }
    default:
        break;
    }
}

}  // namespace

namespace RUDODrawableWalk {

void DrawRenderTable(RUDOLuaState& state, int index, bool debug) {
    auto visit = [debug](RUDODrawable* drawable, RUDOLuaObject*) {
        if (debug)
            drawable->DrawDebug(-1);
        else
            drawable->Draw(-1);
    };
    DrawableWalkValue(state, index, visit);
}

void CollectRenderTable(RUDODrawableStack& stack, RUDOLuaState& state, int index) {
    RUDODrawableStack* const outer = tCollecting;
    auto visit = [&stack](RUDODrawable* drawable, RUDOLuaObject* holder) {
        if (!stack.Push(drawable, holder)) return;
        drawable->CaptureRenderTable();
    };
    tCollecting = &stack;
    DrawableWalkValue(state, index, visit);
    tCollecting = outer;
}

RUDODrawRecord* OpenRecord() {
    if (tCollecting) return tCollecting->OpenRecord();
    // Scripts run beside the frame only on the update thread, which owns no
    // device: what they draw waits for the next frame. Before there is a
    // device at all it runs at once, to be refused as in the one-thread loop.
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!render || !render->UsesCapturedState() || (gfx && !gfx->GetImmediateGfx())) return nullptr;
    return render->OpenStepRecord();
}

void DrawCollected(const RUDODrawableStack& stack, bool debug) {
    for (uint64_t i = 0, n = stack.Count(); i < n; ++i) {
        RUDODrawable* drawable = stack.At(i);
        if (debug)
            drawable->DrawDebug(-1);
        else
            drawable->Draw(-1);
    }
}

bool RefusedBesideFrame(const char* what) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || !gfx->GetResourceClerk().IsBesideFrame()) return false;
    // The graphics state and the device are the frame's, on the render
    // thread: drawing here would race with that frame and its present.
    // Counted per call, so that each kind of draw is named once.
    static std::mutex lock;
    static std::map<std::string, uint64_t> refused;
    uint64_t n;
    {
        std::lock_guard<std::mutex> hold(lock);
        n = ++refused[what];
    }
    uint64_t mark = 1;
    while (mark < n) mark *= 10;
    if (mark == n)
        RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                              "%s: called on the update thread beside the frame (the two-thread loop): nothing is "
                              "drawn; draw from a render function, or with RUDODraw, whose calls there are "
                              "recorded for the next frame (%llu refused so far)\n",
                              what, static_cast<unsigned long long>(n));
    return true;
}

bool CanDraw(const char* what) {
    if (RefusedBesideFrame(what)) return false;
    // Without a graphics manager there is no graphics state either: a draw
    // reaches no device, and what it does without one is the caller's.
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || gfx->GetActiveGfx()) return true;
    RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                          "%s: no graphics interface yet (before the first frame): nothing is drawn\n", what);
    return false;
}

void DrawRenderTableRef(RUDOLuaOwnedRef& ref, bool debug) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (ref.IsEmpty() || !runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    int top = state.GetTop();
    if (ref.PushRef(state)) DrawRenderTable(state, -1, debug);
    lua_settop(static_cast<lua_State*>(state), top);
}

void CollectRenderTableRef(RUDODrawableStack& stack, RUDOLuaOwnedRef& ref) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (ref.IsEmpty() || !runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    int top = state.GetTop();
    if (ref.PushRef(state)) CollectRenderTable(stack, state, -1);
    lua_settop(static_cast<lua_State*>(state), top);
}

}  // namespace RUDODrawableWalk
