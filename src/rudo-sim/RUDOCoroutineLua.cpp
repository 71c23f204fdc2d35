// The coroutine's script face: "run" and "step", the default-parent switch,
// tracking groups with their reports, and the class functions
// "blockOnAction" and "currentThread".
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOCoroutine.h"
#include "rudo-sim/RUDOSim.h"

namespace {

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

RUDO_LUA_FACE(RUDOCoroutine) {
    face.Methods({
        /// (defer: boolean = false, fn: function, ...) -> nothing
        /// Runs fn(...) as an action under the default parent (the action tree's root), resumed once per simulation step: each coroutine.yield() returns the step length [seconds]; with defer it waits past the update pass under way. A new run replaces what was running; no function is reported.
        {"run", "U",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             RUDOSim* sim = RUDOSim::Get();
             if (!sim) return;
             lua_State* L = call;
             int fn = 2;
             bool defer = false;
             if (lua_type(L, 2) == LUA_TBOOLEAN) {
                 defer = lua_toboolean(L, 2) != 0;
                 fn = 3;
             }
             int top = lua_gettop(L);
             // Nothing to run: a thread without a function would only fail.
             // The coroutine keeps what it runs.
             if (fn > top || !lua_isfunction(L, fn)) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, "run: function expected, got %s\n",
                                  fn > top ? "no value" : luaL_typename(L, fn));
                 return;
             }
             RUDOActionTree* mgr = sim->GetActionMgr();
             if (mgr && mgr->mThreadInfoEnabled) self.mDebugInfo = DescribeFunction(L, fn);
             self.mPendingArgs = static_cast<uint32_t>(top - fn);

             lua_State* thread = lua_newthread(L);
             self.mThreadRef.SetRef(&self, call, -1);
             lua_pop(L, 1);
             for (int i = fn; i <= top; ++i) lua_pushvalue(L, i);
             lua_xmove(L, thread, top - fn + 1);
             self.StartDefault(defer);
         }},
        /// (step: number [seconds] = 0) -> ...: what the coroutine yielded
        /// Resumes the coroutine once now, by hand; when its function returns or fails it stops (an error is logged, never raised).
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
        lua_getfield(L, -1, "create");
        lua_setfield(L, table, "create");
        lua_getfield(L, -1, "resume");
        lua_setfield(L, table, "resume");
    }
    lua_settop(L, table);
}
