// The coroutine's script face: "run" and "step", the default-parent switch,
// tracking groups with their reports, and the class functions
// "blockOnAction" and "currentThread".
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOCoroutine.h"
#include "rudo-sim/RUDOSim.h"

/// local co = RUDOCoroutine.new()
/// co:run(function()
/// for i = 1, 3 do coroutine.yield() end   -- one turn a simulation step
/// end)
RUDO_LUA_FACE(RUDOCoroutine) {
    face.Methods({
        /// (defer: boolean = false, fn: function, ...) -> nothing
        /// Runs fn(...) as an action under the default parent (the action tree's root), resumed once per simulation step: each coroutine.yield() returns the step length [seconds]; with defer it waits past the update pass under way. A new run replaces what was running; no function is reported.
        {"run", "U",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             if (!RUDOSim::Get()) return;
             const bool flag = call.IsType(2, LUA_TBOOLEAN);
             const int fn = flag ? 3 : 2;
             // Nothing to run: a thread without a function would only fail.
             if (!call.IsType(fn, LUA_TFUNCTION)) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, "run: function expected, got %s\n",
                                  call.IsType(fn, LUA_TNONE) ? "no value" : luaL_typename(call, fn));
                 return;
             }
             self.Run(call, fn, flag && lua_toboolean(call, 2) != 0);
         }},
        /// (step: number [seconds] = 0) -> ...: what the coroutine yielded
        /// Resumes the coroutine once now, by hand; when its function returns or fails it stops (an error is logged, never raised). Nothing when it yielded nothing or has no function.
        {"step", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             double step = call.Next(0.0);
             call.Returned(self.Resume(step, call.GetLuaState()));
         }},
        /// (on: boolean = true) -> nothing
        /// While on, actions started without a parent from inside this coroutine attach under it (and stop with it).
        {"setDefaultParent", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) { self.mDefaultParent = call.Next(true); }},
        /// (name: string = "") -> nothing
        /// The group that objects made while this coroutine runs are counted under, for getHistogram and the reports.
        {"setTrackingGroup", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             const char* name = call.Next("");
             self.SetTrackingGroup(name ? name : "");
         }},
        /// () -> name: string
        /// The coroutine's tracking group ("RUDOCoroutine: 0x..." until set).
        {"getTrackingGroup", "U", [](RUDOCoroutine& self, RUDOLuaCall& call) { call.Return(self.mTrackingGroup); }},
        /// () -> counts: table
        /// For each class name, how many live tracked objects of this coroutine's group there are (needs object tracking on).
        {"getHistogram", "U",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
             if (!runtime) return;
             runtime->PushHistogram(call, self.mTrackingGroup.c_str());
             call.Returned(1);
         }},
        /// (file: string = log) -> nothing
        /// Writes the group's object counts by class to that file, or to the log.
        {"reportHistogram", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive())
                 runtime->ReportHistogram(file, self.mTrackingGroup.c_str());
         }},
        /// (file: string = log) -> nothing
        /// Writes the group's live tracked objects and what still refers to them to that file, or to the log.
        {"reportLeaks", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive())
                 runtime->ReportLeakReferences(file, self.mTrackingGroup.c_str());
         }},
    });
    face.Functions({
        // The action updating now waits on a busy action, and the calling
        // coroutine yields; otherwise nothing happens.
        /// (action: RUDOAction) -> nothing
        /// Called from a coroutine: waits (yields) until the action stops; returns at once when the action is not running or when no action is updating.
        {"blockOnAction", "U",
         [](RUDOLuaCall& call) {
             RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
             RUDOAction* current = stack ? stack->GetCurrent() : nullptr;
             RUDOAction* blocker = call.NextObject<RUDOAction>(false);
             if (!current || !blocker || !blocker->IsBusy()) return;
             current->SetBlocker(blocker);
             call.YieldOnReturn();
         }},
        /// () -> action: RUDOAction or nothing
        /// The action updating now: inside a coroutine's function, that coroutine.
        {"currentThread", "",
         [](RUDOLuaCall& call) {
             RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
             RUDOAction* current = stack ? stack->GetCurrent() : nullptr;
             if (current) call.Return(static_cast<RUDOLuaObject*>(current));
         }},
    });
}

void RUDOCoroutine::FillInterfaceTable(RUDOLuaState& state) {
    lua_State* L = state;
    int table = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
    if (lua_istable(L, -1)) {
        /// (fn: function) -> thread: coroutine
        /// The script's own `coroutine.create`, reachable as a method: a plain Lua coroutine, not an action (run it with `coroutine.resume`, or use `run` for one the simulation resumes each step).
        lua_getfield(L, -1, "create");
        lua_setfield(L, table, "create");
        /// (thread: coroutine, ...) -> ok: boolean, ...: any
        /// The script's own `coroutine.resume`, reachable as a method: resumes a plain coroutine once with the values given and answers what it yields or returns.
        lua_getfield(L, -1, "resume");
        lua_setfield(L, table, "resume");
    }
    lua_settop(L, table);
}
