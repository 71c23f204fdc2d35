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

/// RUDOTestMgr.suite("saves")
/// RUDOTestMgr.pushTest("a save loads back")
/// RUDOTestMgr.assert(RUDOJsonParser.decode('{"level": 3}').level == 3, "the level was lost")   -- raises when false
/// RUDOTestMgr.popTest()                                                   -- the outermost one: writes log.json
RUDO_LUA_FACE(RUDOTestMgr) {
    face.Methods({
        /// (name: string = the working folder) -> nothing
        /// Discards the results so far and names the suite of tests to come.
        {"suite", "",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>(nullptr);
             self.Suite(name ? std::string(name) : JBFileSys::GetCurrentPath());
         }},
        /// (name: string = "") -> nothing
        /// Opens a test (inside the one open, if any); comments and failures go to it until `popTest`.
        {"pushTest", "", [](RUDOTestMgr& self, RUDOLuaCall& call) { self.PushTest(call.Next<const char*>("")); }},
        /// () -> stillOpen: boolean
        /// Closes the current test; when the outermost one closes, all results are written as JSON to "log.json". Answers whether a test is still open.
        {"popTest", "", [](RUDOTestMgr& self, RUDOLuaCall& call) { call.Return(self.PopTest()); }},
        /// (text: string = "") -> nothing
        /// Adds a comment line to the current test.
        {"comment", "S", [](RUDOTestMgr& self, RUDOLuaCall& call) { self.AddComment(call.Next<const char*>("")); }},
        // The coroutine is optional: a failure without one still fails the test.
        /// (message: string = "", co: thread = none) -> nothing
        /// Marks the current test failed with this message, followed by the stack lines of the coroutine when one is given; nothing without an open test.
        {"error", "S*",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             if (!self.GetCurrent()) return;
             self.SetFailed(FailureText(call, call.Position()).c_str());
         }},
        /// (condition: any, message: any = nil) -> nothing
        /// Raises an error with the message when the condition is false or nil, like Lua's assert without returning its arguments.
        {"assert", "",
         [](RUDOTestMgr&, RUDOLuaCall& call) {
             int at = call.Position();
             if (call.IsTrue(at)) return;
             if (call.GetTop() >= at + 1) lua_pushvalue(call, at + 1);
             else lua_pushnil(call);
             lua_error(call);
         }},
        /// () -> results: table or nil
        /// The results so far: {name, passed, error, comments, children} for the suite, each child a test the same way; nil before any.
        {"results", "",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             if (RUDOTestResult* root = self.GetRoot()) root->PushLuaTable(call);
             else call.PushNil();
             call.Returned(1);
         }},
        /// (f: function = none) -> nothing
        /// Sets a function the simulation calls at the start of every step, before the game's own step listeners, to drive a test frame by frame; nil clears it.
        {"setStepFunc", "",
         [](RUDOTestMgr& self, RUDOLuaCall& call) {
             self.mStepFunction.Clear();
             if (!call.IsNilOrNone(call.Position())) self.mStepFunction.SetRef(call, call.Position());
         }},
        /// (seconds: number = 0) -> nothing
        /// Does nothing: tests have no timeout.
        {"setTimeout", "", [](RUDOTestMgr&, RUDOLuaCall& call) { (void)call.Next(0.0); }},
        /// () -> nothing
        /// Marks the run as a standalone test run; nothing in the engine reads it.
        {"standalone", "", [](RUDOTestMgr& self, RUDOLuaCall&) { self.SetStandalone(); }},
    });
}
