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
        {"step", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             double step = call.Next(0.0);
             call.Returned(self.Resume(step, call.GetLuaState()));
         }},
        {"setDefaultParent", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) { self.mDefaultParent = call.Next(true); }},
        {"setTrackingGroup", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             const char* name = call.Next("");
             self.SetTrackingGroup(name ? name : "");
         }},
        {"getTrackingGroup", "U", [](RUDOCoroutine& self, RUDOLuaCall& call) { call.Return(self.mTrackingGroup); }},
        {"getHistogram", "U",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
             if (!runtime) return;
             runtime->PushHistogram(call, self.mTrackingGroup.c_str());
             call.Returned(1);
         }},
        {"reportHistogram", "U*",
         [](RUDOCoroutine& self, RUDOLuaCall& call) {
             const char* file = call.Next<const char*>(nullptr);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive())
                 runtime->ReportHistogram(file, self.mTrackingGroup.c_str());
         }},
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
        {"blockOnAction", "U",
         [](RUDOLuaCall& call) {
             RUDOActionStackMgr* stack = RUDOActionStackMgr::Get();
             RUDOAction* current = stack ? stack->GetCurrent() : nullptr;
             RUDOAction* blocker = call.NextObject<RUDOAction>(false);
             if (!current || !blocker || !blocker->IsBusy()) return;
             current->SetBlocker(blocker);
             call.YieldOnReturn();
         }},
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
