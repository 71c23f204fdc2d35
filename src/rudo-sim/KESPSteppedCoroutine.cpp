#include "rudo-sim/KESPSteppedCoroutine.h"

#include <lua.hpp>
#include <luajit.h>

#include "jb-util/JBDeviceTime.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// The thread being sliced: the count hook is shared by every thread of
// the machine, and only this one may be made to yield.
thread_local lua_State* sSlicedThread = nullptr;

void SliceHook(lua_State* L, lua_Debug*) {
    if (L == sSlicedThread) lua_yield(L, 0);
}

// Whether the JIT compiler is on (the "jit" library's status; on when the
// library is not loaded, as the machine starts).
bool SliceJitIsOn(lua_State* L) {
    int top = lua_gettop(L);
    bool on = true;
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "jit");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "status");
            if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0) on = lua_toboolean(L, -1) != 0;
        }
    }
    lua_settop(L, top);
    return on;
}

}  // namespace

KESPSteppedCoroutine::KESPSteppedCoroutine() { JB_RTTI_INIT(RUDOAction); }

bool KESPSteppedCoroutine::IsDone() { return mThreadRef.IsEmpty(); }

void KESPSteppedCoroutine::OnStop() {
    RUDOAction::OnStop();
    ReleaseThread();
}

void KESPSteppedCoroutine::OnUpdate(double) { ResumeSlice(); }

void KESPSteppedCoroutine::Run(RUDOLuaState& state, int functionIndex, bool defer) {
    if (!RUDOSim::Get()) return;
    lua_State* L = state;
    functionIndex = state.AbsIndex(functionIndex);
    int top = lua_gettop(L);
    if (functionIndex > top) return;
    mNarg = static_cast<uint32_t>(top - functionIndex);

    lua_State* thread = lua_newthread(L);
    mThreadRef.SetRef(this, state, -1);
    lua_pop(L, 1);
    mExecutionTime = 0.0;
    if (lua_isfunction(L, functionIndex)) {
        // Compiled code is not interrupted by the instruction count.
        lua_pushvalue(L, functionIndex);
        luaJIT_setmode(L, -1, LUAJIT_MODE_FUNC | LUAJIT_MODE_ALLFUNC | LUAJIT_MODE_OFF);
        lua_pop(L, 1);
    }
    lua_xmove(L, thread, static_cast<int>(mNarg) + 1);
    StartDefault(defer);
}

int KESPSteppedCoroutine::ResumeSlice() { return ResumeSliceInto(nullptr); }

int KESPSteppedCoroutine::ResumeSliceInto(RUDOLuaState* caller) {
    // A slice asked for from inside its own thread cannot resume it.
    if (mThreadRef.IsEmpty() || mResuming) return 0;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return 0;
    // The caller's own stack when values go back to it (a scoped state
    // would take them away again as it restores its top).
    RUDOScopedLuaState scoped;
    if (!caller) runtime->GetScopedState(scoped);
    RUDOLuaState& state = caller ? *caller : scoped;
    lua_State* L = state;
    // The thread stays on this stack for the slice, so nothing the script
    // does meanwhile can collect it.
    if (!mThreadRef.PushRef(state) || !lua_isthread(L, -1)) {
        lua_pop(L, 1);
        mThreadRef.Clear();
        Stop();
        return 0;
    }
    lua_State* thread = lua_tothread(L, -1);
    const int threadIndex = lua_gettop(L);
    int n = static_cast<int>(mNarg);
    mNarg = 0;

    double start = JBDeviceTime::GetTimeInSeconds();
    lua_State* outerThread = sSlicedThread;
    lua_Hook outerHook = lua_gethook(L);
    int outerMask = lua_gethookmask(L);
    int outerCount = lua_gethookcount(L);
    sSlicedThread = thread;
    lua_sethook(thread, SliceHook, LUA_MASKCOUNT, static_cast<int>(mStepCount));
    // Compiled code never meets the count hook, and the loops of functions
    // defined outside the sliced one would be compiled as they get hot
    // during the slice: the compiler is off while it runs (an enclosing
    // slice has turned it off already).
    bool jitOff = SliceJitIsOn(L);
    if (jitOff) luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    mResuming = true;
    int status = lua_resume(thread, n);
    mResuming = false;
    if (jitOff) luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    // The hook before this slice comes back (none, or an enclosing slice's).
    sSlicedThread = outerThread;
    lua_sethook(thread, outerHook, outerMask, outerCount);
    mExecutionTime += JBDeviceTime::GetTimeInSeconds() - start;

    if (status == LUA_YIELD) {
        int results = lua_gettop(thread);
        if (caller && results > 0) {
            lua_xmove(thread, *caller, results);
        } else {
            lua_settop(thread, 0);
        }
        lua_remove(L, threadIndex);
        return results;
    }
    if (status != 0) {
        int t = lua_type(thread, -1);
        if (t == LUA_TSTRING || t == LUA_TNUMBER)
            JBLog::Current()->LogF(LOG_ERROR, nullptr, "%s\n", lua_tostring(thread, -1));
        RUDOLuaState(thread).LogStackTrace(LOG_ERROR, nullptr, nullptr, 0);
    }
    lua_remove(L, threadIndex);
    // Stopping may let the last holder go: nothing of this object is used after it.
    mThreadRef.Clear();
    Stop();
    return 0;
}
