// The script face of "RUDOTestMgr": suites, nested tests, comments,
// failures with a coroutine's stack lines, assertions, results and the step
// function.
#include <cstdio>
#include <string>

#include "jb-vfs/JBFileSys.h"
#include "rudo-lua/debug/RUDOTestMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The message, a line end, and one line per level of the coroutine that
// has a current line (native levels have none).
std::string FailureText(RUDOLuaCall& call, int messageAt) {
    std::string text = call.GetValue<const char*>(messageAt, "");
    text += "\n";
    if (!call.IsType(messageAt + 1, LUA_TTHREAD)) return text;
    lua_State* co = lua_tothread(call, messageAt + 1);
    lua_Debug ar;
    for (int level = 0; lua_getstack(co, level, &ar); ++level) {
        lua_getinfo(co, "Snl", &ar);
        if (ar.currentline <= 0) continue;
        char line[512];
        snprintf(line, sizeof line, " - line %d in %s:%s ()\n", ar.currentline, ar.short_src,
                 ar.name ? ar.name : "<unknown>");
        text += line;
    }
    return text;
}

}  // namespace

RUDO_LUA_FACE(RUDOTestMgr) {
    face.Methods({
        {"suite", "",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>(nullptr);
             self.Suite(name ? std::string(name) : JBFileSys::GetCurrentPath());
         }},
        {"pushTest", "", [](RUDOTestMgr& self, RUDOLuaCall& call) { self.PushTest(call.Next<const char*>("")); }},
        {"popTest", "", [](RUDOTestMgr& self, RUDOLuaCall& call) { call.Return(self.PopTest()); }},
        {"comment", "S", [](RUDOTestMgr& self, RUDOLuaCall& call) { self.AddComment(call.Next<const char*>("")); }},
        // The coroutine is optional: a failure without one still fails the test.
        {"error", "S*",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             if (!self.GetCurrent()) return;
             self.SetFailed(FailureText(call, call.Position()).c_str());
         }},
        {"assert", "",
         [](RUDOTestMgr&, RUDOLuaCall& call) {
             int at = call.Position();
             if (call.IsTrue(at)) return;
             if (call.GetTop() >= at + 1) lua_pushvalue(call, at + 1);
             else lua_pushnil(call);
             lua_error(call);
         }},
        {"results", "",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             if (RUDOTestResult* root = self.GetRoot()) root->PushLuaTable(call);
             else call.PushNil();
             call.Returned(1);
         }},
        {"setStepFunc", "",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             self.mStepFunction.Clear();
             if (!call.IsNilOrNone(call.Position())) self.mStepFunction.SetRef(call, call.Position());
         }},
        {"setTimeout", "", [](RUDOTestMgr&, RUDOLuaCall& call) { (void)call.Next(0.0); }},
        {"standalone", "", [](RUDOTestMgr& self, RUDOLuaCall&) { self.SetStandalone(); }},
    });
}
