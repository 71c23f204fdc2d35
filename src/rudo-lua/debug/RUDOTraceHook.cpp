// The tracer's debug hook: clock, echo, recorder, clock.
#include <lua.hpp>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/debug/RUDOTrace.h"

namespace {

// The identity of the function of the event's frame ("f" pushes it).
const void* FunctionOf(lua_State* L, lua_Debug* ar) {
    lua_getinfo(L, "f", ar);
    // The pointer serves as the function's map key. Two closures made from the same source differ
    // here and so get separate records.
    const void* identity = lua_topointer(L, -1);
    lua_pop(L, 1);
    return identity;
}

// Where the event's frame sits in its thread's stack, in slots from the
// bottom: the machine hands the hook the frame's offset in the record's
// frame field.
int32_t DepthOf(const lua_Debug* ar) { return static_cast<int32_t>(ar->i_ci); }

void Hook(lua_State* L, lua_Debug* ar) {
    RUDOTrace* trace = RUDOTrace::Get();
    if (!trace) return;
    // The clock is read first here and last at LeaveHook, so the hook's own work stays out of the
    // total: leaving at 10.0, entering at 10.2, leaving at 10.5 and entering at 10.6 adds 0.2 and
    // 0.1.
    trace->EnterHook(RUDOTrace::Now());
    int event = ar->event;
    bool isReturn = event == LUA_HOOKRET || event == LUA_HOOKTAILRET;
    if (trace->IsVerbose()) {
        const char* kind = event == LUA_HOOKCALL   ? "CALL"
                           : isReturn              ? "RTRN"
                           : event == LUA_HOOKLINE ? "LINE"
                                                   : nullptr;
        if (kind) jb_printf("%s <%p>: %d\n", kind, static_cast<void*>(L), ar->currentline);
    }
    double exclude = 0;
    // The event kind is tested first, so SwitchThread runs at most once per event and other kinds
    // leave the selected thread alone.
    if ((event == LUA_HOOKCALL || isReturn) && trace->SwitchThread(L, &exclude)) {
        int32_t depth = DepthOf(ar);
        const void* function = FunctionOf(L, ar);
        if (event == LUA_HOOKCALL) {
            bool isNew = false, tail = false;
            RUDOTrace::FunctionRecord* record = trace->RecordCall(exclude, function, depth, &isNew, &tail);
            if (record && isNew) {
                lua_getinfo(L, "S", ar);
                record->what = ar->what ? ar->what : "";
                record->source = ar->source ? ar->source : "";
                record->shortSource = ar->short_src;
                record->lineDefined = ar->linedefined;
                record->lastLineDefined = ar->lastlinedefined;
            }
            // A function first reached by a tail call stays unnamed until an ordinary call comes.
            // One the machine has no name for gets an empty name and is not asked about again.
            if (record && !record->named && !tail) {
                lua_getinfo(L, "n", ar);
                record->name = ar->name ? ar->name : "";
                record->nameWhat = ar->namewhat ? ar->namewhat : "";
                record->named = true;
            }
        } else {
            trace->RecordReturn(exclude, function, depth);
        }
    } else if (event == LUA_HOOKLINE && trace->SwitchThread(L, &exclude)) {
        trace->RecordLine(exclude, DepthOf(ar));
    }
    trace->LeaveHook(RUDOTrace::Now());
}

}  // namespace

void RUDOTrace::Start() {
    if (mStarted) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    // Set only once a runtime is found, so a Start without one can be repeated later.
    mStarted = true;
    mRecording = true;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_sethook(state, &Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
    // Without this the first EnterHook would add the whole clock reading to the total, since
    // mLastExit begins at 0.
    mLastExit = Now();
}
