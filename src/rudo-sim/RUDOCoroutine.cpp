// The coroutine action's resume and stop.
#include "rudo-sim/RUDOCoroutine.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// Whether `ref` still holds `thread` (pushed and popped on `state`).
bool CoroutineRefHolds(RUDOLuaOwnedRef& ref, RUDOLuaState& state, lua_State* thread) {
    if (ref.IsEmpty()) return false;
    lua_State* L = state.GetLuaState();
    int top = lua_gettop(L);
    bool same = ref.PushRef(state) && lua_tothread(L, -1) == thread;
    lua_settop(L, top);
    return same;
}

// "what:name source:line", or "what:source:line" for a function without a name.
std::string DescribeFunction(lua_State* L, int index) {
    lua_Debug ar;
    lua_pushvalue(L, index);
    if (!lua_getinfo(L, ">Sn", &ar)) return std::string();
    const char* what = ar.what ? ar.what : "??";
    const char* source = ar.source ? ar.source : (lua_iscfunction(L, index) ? "@?" : "@<string>");
    char text[512];
    if (ar.name) {
        std::snprintf(text, sizeof text, "%s:%s%s:%d", what, ar.name, source, ar.linedefined);
    } else {
        std::snprintf(text, sizeof text, "%s:%s:%d", what, source, ar.linedefined);
    }
    return text;
}

}  // namespace

RUDOCoroutine::RUDOCoroutine() {
    JB_RTTI_INIT(RUDOAction);
    // The address in hex written out here: "%p" brings its own prefix on
    // some C libraries and not on others.
    char name[64];
    std::snprintf(name, sizeof name, "RUDOCoroutine: 0x%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
    mTrackingGroup = name;
}

void RUDOCoroutine::Run(RUDOLuaState& state, int functionIndex, bool defer) {
    lua_State* L = state;
    const int top = lua_gettop(L);
    RUDOSim* sim = RUDOSim::Get();
    RUDOActionTree* mgr = sim ? sim->GetActionMgr() : nullptr;
    if (mgr && mgr->mThreadInfoEnabled) mDebugInfo = DescribeFunction(L, functionIndex);
    mPendingArgs = static_cast<uint32_t>(top - functionIndex);

    lua_State* thread = lua_newthread(L);
    mThreadRef.SetRef(this, state, -1);
    lua_pop(L, 1);
    for (int i = functionIndex; i <= top; ++i) lua_pushvalue(L, i);
    lua_xmove(L, thread, top - functionIndex + 1);
    StartDefault(defer);
}

void RUDOCoroutine::OnStop() {
    RUDOAction::OnStop();
    RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
    if (stack && stack->GetCurrent() != this) mThreadRef.Clear();
}

void RUDOCoroutine::SetTrackingGroup(const std::string& name) {
    mTrackingGroup = name;
    RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (runtime && stack && stack->GetCurrent() == this) runtime->SetTrackingGroup(mTrackingGroup);
}

int RUDOCoroutine::Resume(double step, void* results) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return 0;
    runtime->SetTrackingGroup(mTrackingGroup);

    int count = 0;
    lua_State* yielded = nullptr;  // the thread whose yielded values are to be handed on
    {
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        // The thread comes from its reference at every resume and stays on this
        // stack meanwhile, so a collected thread is never resumed and a running
        // one stays reachable even when its function replaces it.
        lua_State* thread = nullptr;
        if (!mThreadRef.IsEmpty()) {
            if (mThreadRef.PushRef(state)) thread = lua_tothread(state, -1);
            if (!thread) mThreadRef.Clear();
        }
        if (thread) {
            int args = static_cast<int>(mPendingArgs);
            mPendingArgs = 0;
            if (args == 0) {
                // What the last yield left is not passed on.
                if (lua_status(thread) == LUA_YIELD) lua_settop(thread, 0);
                lua_pushnumber(thread, static_cast<float>(step));
                args = 1;
            }
            int status = lua_resume(thread, args);
            if (status == LUA_YIELD) {
                count = lua_gettop(thread);
                yielded = thread;
            } else {
                if (status != 0) {
                    int type = lua_type(thread, -1);
                    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
                        JBLog::Current()->LogF(LOG_ERROR, nullptr, "%s\n", lua_tostring(thread, -1));
                    }
                    RUDOLuaState(thread).LogStackTrace(LOG_ERROR, nullptr, nullptr, 0);
                }
                // A function that called "run" on its own coroutine has handed
                // it a new thread, which is to run from the next update on:
                // only the thread that just ended is let go.
                if (CoroutineRefHolds(mThreadRef, state, thread)) {
                    Stop();
                    mThreadRef.Clear();
                }
            }
        }
    }
    // Moved once the scoped state has restored its top: the caller may be
    // on the main state itself. A yielded thread is still held by its ref;
    // one dropped meanwhile (the coroutine stopped itself while stepped) has
    // nothing to hand on, and the caller is told of no values.
    int moved = 0;
    if (results && yielded && count > 0 && !mThreadRef.IsEmpty()) {
        lua_State* to = static_cast<lua_State*>(results);
        lua_checkstack(to, count);
        lua_xmove(yielded, to, count);
        moved = count;
    }
    runtime->ClearTrackingGroup();
    return results ? moved : count;
}


