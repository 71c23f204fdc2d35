// Game-script behaviour, run through the test driver.
#include "driver_support.h"

namespace {

std::string Script(const char* name) { return std::string(JB_TEST_DIR) + "/lua/" + name; }

std::string Line(const std::string& out, const std::string& prefix) {
    size_t p = out.find(prefix);
    if (p == std::string::npos) return std::string();
    size_t e = out.find('\n', p);
    return out.substr(p + prefix.size(), e == std::string::npos ? std::string::npos : e - p - prefix.size());
}

}  // namespace

TEST(LuaScripts, EnvironmentValuesAndChangeEvent) {
    jbtest::TempDir dir;
    DriverRun r =
        RunDriver(dir.path(), {"run", Script("environment.lua"), "dpi", "96", "dpi", "96", "size", "800", "600"});
    ASSERT_TRUE(r.Has("ENV SCRIPT DONE")) << r.out;
    EXPECT_TRUE(r.Has("CHANGED custom 5")) << r.out;
    EXPECT_EQ(r.Count("CHANGED screenDpi 96\n"), 2u) << "called on every store: " << r.out;
    EXPECT_TRUE(
        r.Has("RESULT dpi 0\nCHANGED horizontalResolution 800\nCHANGED verticalResolution 600\n"
              "RESULT size 0"))
        << "one size change stores both values, width first: " << r.out;
    EXPECT_TRUE(r.Has("environment listener failed on purpose: afterFailure")) << r.out;
    EXPECT_FALSE(r.Has("CHANGED afterFailure")) << "the failing listener replaced the printing one: " << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    JBTEST_REQUIRE_PYTHON("platform pwd");
    std::string expected;
    ASSERT_EQ(jbtest::RunPythonCode("import os, platform, pwd\n"
                                    "print(platform.system() + ' ' + platform.release())\n"
                                    "print(pwd.getpwuid(os.getuid()).pw_dir.rstrip('/') + '/Documents')\n",
                                    {}, &expected),
              0);
    size_t nl = expected.find('\n');
    EXPECT_EQ(Line(r.out, "OSVERSION="), expected.substr(0, nl));
    EXPECT_EQ(Line(r.out, "DOCS="), expected.substr(nl + 1, expected.size() - nl - 2));
}

TEST(LuaScripts, DocumentsFolderIgnoresTheHomeVariable) {
    jbtest::TempDir dir;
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
    EXPECT_TRUE(r.Has("DELIVERED first,third")) << r.out;
    EXPECT_TRUE(r.Has("listener failed on purpose")) << r.out;
    EXPECT_TRUE(r.Has("stack traceback")) << r.out;
    EXPECT_EQ(r.Count("RESIZE 640x480"), 2u) << "the resize listener runs even for an unchanged size: " << r.out;
    EXPECT_TRUE(r.Has("FOCUS GET")) << r.out;
    EXPECT_TRUE(r.Has("SIM STOP\nRESULT quit 0")) << r.out;
}

TEST(LuaScripts, ObjectsAreCreatedExtendedAndCollected) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("objects.lua")});
    EXPECT_TRUE(r.Has("OBJECTS SCRIPT DONE")) << r.out;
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
    EXPECT_TRUE(
        r.Has("CALLBACK enterFullscreen\nCALLBACK exitFullscreen\nCALLBACK openWindow Demo 640 360\n"
              "CALLBACK raiseWindow\nCALLBACK textInputRect 1 2 3 4\nCALLBACK showCursor\n"
              "CALLBACK hideCursor\nCLIPBOARD clip:8192\nCALLBACK setClipboard copied text\n"
              "CALLBACK relativeMouse 1\nCALLBACK startTextInput\nWINDOW SCRIPT DONE"))
        << r.out;
}
