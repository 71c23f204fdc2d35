// Game-script behaviour, run through the test driver.
#include "driver_support.h"

namespace {

// Returns the rest of the line after the first occurrence of prefix, which may stand anywhere in a
// line. With prefix "DOCS=", the text "DOCS=/a\nX" gives "/a". Without a line break the rest of
// the text is returned, and an absent prefix gives the same empty string as an empty value.
std::string Line(const std::string& out, const std::string& prefix) {
    size_t p = out.find(prefix);
    if (p == std::string::npos) return std::string();
    size_t e = out.find('\n', p);
    return out.substr(p + prefix.size(), e == std::string::npos ? std::string::npos : e - p - prefix.size());
}

}  // namespace

// The driver carries out its commands in the order given, so the script has set its listeners
// before the two dpi stores and the size change arrive.
TEST(LuaScripts, EnvironmentValuesAndChangeEvent) {
    jbtest::TempDir dir;
    DriverRun r =
        RunDriver(dir.path(), {"run", Script("environment.lua"), "dpi", "96", "dpi", "96", "size", "800", "600"});
    ASSERT_TRUE(r.Has("ENV SCRIPT DONE")) << r.out;
    EXPECT_TRUE(r.Has("CHANGED custom 5")) << r.out;
    // The line break in the pattern ends the number, so a value such as 960 would not be counted.
    EXPECT_EQ(r.Count("CHANGED screenDpi 96\n"), 2u) << "called on every store: " << r.out;
    EXPECT_TRUE(
        r.Has("RESULT dpi 0\nCHANGED horizontalResolution 800\nCHANGED verticalResolution 600\n"
              "RESULT size 0"))
        << "one size change stores both values, width first: " << r.out;
    EXPECT_TRUE(r.Has("environment listener failed on purpose: afterFailure")) << r.out;
    EXPECT_FALSE(r.Has("CHANGED afterFailure")) << "the failing listener replaced the printing one: " << r.out;
    // The listener that failed on purpose must not turn into a failing exit status.
    EXPECT_EQ(r.status, 0) << r.out;

    // Placed after the checks that need no Python, so those have already run when the interpreter
    // or a module is missing.
    JBTEST_REQUIRE_PYTHON("platform pwd");
    std::string expected;
    ASSERT_EQ(jbtest::RunPythonCode("import os, platform, pwd\n"
                                    "print(platform.system() + ' ' + platform.release())\n"
                                    "print(pwd.getpwuid(os.getuid()).pw_dir.rstrip('/') + '/Documents')\n",
                                    {}, &expected),
              0);
    // Python prints two lines, each with its line break. For "A\n/h\n" the size is 5 and nl is 1,
    // so the second value starts at 2 and is 5 - 1 - 2 = 2 long: "/h", without the final break.
    size_t nl = expected.find('\n');
    EXPECT_EQ(Line(r.out, "OSVERSION="), expected.substr(0, nl));
    EXPECT_EQ(Line(r.out, "DOCS="), expected.substr(nl + 1, expected.size() - nl - 2));
}

TEST(LuaScripts, DocumentsFolderIgnoresTheHomeVariable) {
    jbtest::TempDir dir;
    // The assignment stands directly before the driver in the shell command, so it changes HOME
    // for that process alone and not for the test program.
    std::string cmd = "cd " + jbtest::ShellQuote(dir.path()) + " && HOME=/nonexistent/elsewhere " +
                      jbtest::ShellQuote(RUDO_TEST_DRIVER) + " run " + jbtest::ShellQuote(Script("environment.lua"));
    std::string out;
    jbtest::RunCommand(cmd, &out);
    EXPECT_EQ(Line(out, "DOCS=").find("/nonexistent/elsewhere"), std::string::npos) << out;
}

TEST(LuaScripts, ListenerErrorsAreReportedAndLaterEventsArrive) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("events.lua"), "resize", "640", "480", "resize", "640", "480",
                                         "focus", "1", "quit"});
    ASSERT_TRUE(r.Has("EVENTS SCRIPT DONE")) << r.out;
    ExpectOutputHas(r, {"DELIVERED first,third", "listener failed on purpose", "stack traceback"});
    EXPECT_EQ(r.Count("RESIZE 640x480"), 2u) << "the resize listener runs even for an unchanged size: " << r.out;
    // "SIM STOP" and the result share one pattern, which fixes their order: the simulation stops
    // before the quit command reports back.
    ExpectOutputHas(r, {"FOCUS GET", "SIM STOP\nRESULT quit 0"});
}

// The marker shows how far the script got; the exit status also covers what happens after it, such
// as the shutdown of the driver. The next two tests use the same pair.
TEST(LuaScripts, ObjectsAreCreatedExtendedAndCollected) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("objects.lua")});
    EXPECT_TRUE(r.Has("OBJECTS SCRIPT DONE")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(LuaScripts, ConstantsReadOnClassesAndObjects) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("constants.lua")});
    EXPECT_TRUE(r.Has("CONSTANTS SCRIPT DONE")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(LuaScripts, ExtensionLibrariesAndForeignUserdata) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("extensions.lua")});
    EXPECT_TRUE(r.Has("EXTENSIONS SCRIPT DONE")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(LuaScripts, WindowFunctionsReachTheHostCallbacks) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("window_callbacks.lua")});
    ASSERT_TRUE(r.Has("WINDOW SCRIPT DONE")) << r.out;
    // One pattern across all twelve lines, so the order counts and no other output may come
    // between two callbacks.
    EXPECT_TRUE(
        r.Has("CALLBACK enterFullscreen\nCALLBACK exitFullscreen\nCALLBACK openWindow Demo 640 360\n"
              "CALLBACK raiseWindow\nCALLBACK textInputRect 1 2 3 4\nCALLBACK showCursor\n"
              "CALLBACK hideCursor\nCLIPBOARD clip:8192\nCALLBACK setClipboard copied text\n"
              "CALLBACK relativeMouse 1\nCALLBACK startTextInput\nWINDOW SCRIPT DONE"))
        << r.out;
}

TEST(LuaScripts, SimulationNodesActionsAndTimers) {
    jbtest::TempDir dir;
    // Both scripts run in one driver process, so the check script sees the nodes, actions and
    // timers of the setup script after the updates between them.
    DriverRun r =
        RunDriver(dir.path(), {"run", Script("sim_setup.lua"), "update", "4", "run", Script("sim_check.lua")});
    ASSERT_TRUE(r.Has("SIM SETUP DONE")) << r.out;
    ASSERT_TRUE(r.Has("SIM CHECK DONE")) << r.out;
    // The node's two events around each update (forced, then after setTime);
    // the attribute it does not have reported twice.
    EXPECT_TRUE(r.Has("EVENTS node-pre,node-post,node-pre,node-post,start,")) << r.out;
    EXPECT_EQ(r.Count("No such attribute"), 2u) << r.out;
    // A childless action: one update, then its stop events in the same pass.
    EXPECT_TRUE(r.Has("start,action_pre_update,action_post_update,stop,post_stop")) << r.out;
    EXPECT_EQ(r.Count("timer-end 0"), 1u) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(LuaScripts, TheTracerEchoesAndReports) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("trace.lua")});
    ASSERT_TRUE(r.Has("TRACE SCRIPT DONE")) << r.out;
    EXPECT_TRUE(r.Has("trace time: 0.000000ms\nBEFORE START")) << "nothing recorded before start: " << r.out;
    // The echo of tiny (): a call, its line, a return, all on the main state.
    size_t echo = r.out.find("ECHO DONE");
    // Only the text before the marker is searched for the call, so later trace output cannot
    // supply it.
    std::string echoed = r.out.substr(0, echo);
    size_t call = echoed.find("CALL <");
    ASSERT_NE(call, std::string::npos) << r.out;
    // "CALL <" is 6 characters long. For "CALL <0x1>" found at 0 the closing bracket is at 9, so
    // the name starts at 6 and is 9 - 0 - 6 = 3 long: "0x1". The line and return records must then
    // carry this same state.
    std::string state = echoed.substr(call + 6, echoed.find('>', call) - call - 6);
    EXPECT_TRUE(r.Has("LINE <" + state + ">: 7")) << r.out;
    EXPECT_TRUE(r.Has("RTRN <" + state + ">: ")) << r.out;
    EXPECT_FALSE(r.out.substr(echo).find("LINE <") != std::string::npos) << "echo off again";
    // The report: the total, then the functions, the busiest first.
    size_t report = r.out.rfind("trace time: ");
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(r.out.substr(report, 24), "trace time: 0.000000ms\n");
    size_t first = r.out.find("what:", report);
    ASSERT_NE(first, std::string::npos) << r.out;
    // Comparing the find result with 0 makes this a test of how the line starts; whatever follows
    // the count is left open.
    EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first).find("what:Lua name:work (local) count:23"), 0u)
        << r.out.substr(report);
}

TEST(LuaScripts, TheCanaryDiesOnceAndLoudly) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("samples.lua")});
    ASSERT_TRUE(r.Has("SAMPLES SCRIPT DONE")) << r.out;
    ExpectOutputHas(
        r, {"RUDOFoo class foo!\nRUDOFoo instance foo!\nFOOMGR nil\n", "Bad cast at position 1: unexpected 'RUDOFoo'"});
    EXPECT_EQ(r.Count("DELETED CANARY: first bird\n"), 1u) << r.out;
    // Both are first positions in the output, so this checks order: the bird is gone before the
    // script prints that the collection is done.
    EXPECT_LT(r.out.find("DELETED CANARY: first bird"), r.out.find("COLLECTED")) << "deleted by the collection";
    EXPECT_EQ(r.Count("DELETED CANARY: second bird\n"), 1u) << "deleted with the context: " << r.out;
    // Counted without a name: the two birds above already use up both lines, so one from any other
    // canary would make it three.
    EXPECT_EQ(r.Count("DELETED CANARY"), 2u) << "a canary without a message is silent: " << r.out;
    EXPECT_FALSE(r.Has("not a canary"));
}

TEST(LuaScripts, ATestRunWritesLogJson) {
    JBTEST_REQUIRE_PYTHON("json");
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("testmgr.lua")});
    ASSERT_TRUE(r.Has("TESTMGR SCRIPT DONE")) << r.out;
    ExpectOutputHas(r, {"OPEN AFTER ROOT false", "saves - FAILED\nsave did not load\n - line 3 in "});
    std::string expected;
    // The error text names the script in the short form Lua uses in tracebacks, so the script
    // prints that form and the expected text is built from it.
    std::string shortSource = Line(r.out, "SOURCE=");
    ASSERT_EQ(jbtest::RunPythonCode(
                  "import json, sys\n"
                  "src = sys.argv[1]\n"
                  "err = 'save did not load\\n - line 3 in %s:step ()\\n - line 4 in %s:<unknown> ()\\n' % (src, src)\n"
                  "tree = {'name': 'game', 'passed': False, 'error': '', 'comments': [], 'children': [\n"
                  "  {'name': 'menus', 'passed': True, 'comments': ['opened the menu'], 'children': []},\n"
                  "  {'name': 'saves', 'passed': False, 'error': err, 'comments': [], 'children': []}]}\n"
                  "sys.stdout.write(json.dumps(tree, indent=4, sort_keys=True) + '\\n')\n",
                  {shortSource}, &expected),
              0);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(dir.file("log.json"));
    // Compared byte for byte, so key order, indentation, escapes and the single final line break
    // all count.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}
