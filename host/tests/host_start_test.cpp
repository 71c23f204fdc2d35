// The host program started in a temporary directory: its exact progress
// lines without a system package, the start script of a package built by
// Python's zipfile (it writes what the environment holds into a marker
// file), the backend each command line chooses, and the main loop the
// start script chooses. Runs without a window use SDL's dummy video driver;
// runs with one use an X display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace {

struct HostRun {
    std::string out;
    int code = -1;
};

// Runs the host in dir with the arguments; stdout only.
HostRun RunHost(const std::string& dir, const std::string& args, const std::string& env = "SDL_VIDEODRIVER=dummy") {
    HostRun run;
    std::string cmd = "cd " + jbtest::ShellQuote(dir) + " && " + env + " " + RUDO_HOST_PROGRAM + " " + args +
                      " 2>/dev/null < /dev/null";
    int status = jbtest::RunCommand(cmd, &run.out);
    run.code = status;
    return run;
}

void MakeGameDir(const jbtest::TempDir& dir) {
    ASSERT_EQ(mkdir(dir.file("content").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("content/game").c_str(), 0755), 0);
}

// "_system.g" as a zip archive holding main_package.lua.
void MakePackage(const jbtest::TempDir& dir, const std::string& script) {
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("main_package.lua"), script));
    std::string code =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.write(sys.argv[2], 'main_package.lua')\n";
    ASSERT_EQ(jbtest::RunPythonCode(code, {dir.file("content/game/_system.g"), dir.file("main_package.lua")}), 0);
}

TEST(HostStart, WithoutSystemPackageNoScriptRuns) {
    jbtest::TempDir dir;
    MakeGameDir(dir);
    HostRun run = RunHost(dir.path(), "");
    EXPECT_EQ(run.code, 1) << run.out;  // a failed start-up
    const std::string tail = "bundled path: content/game\nno system package.\nNO Window created, quit\nbye!!\n";
    ASSERT_GE(run.out.size(), tail.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
    EXPECT_NE(run.out.find("Starting in bundle\nstarting in: " + dir.path() + "/content/game"), std::string::npos)
        << run.out;
    // The start-up's lines come in their order.
    std::vector<std::string> order = {"graphics backend: DX10\n", "initialize Adapter \n", "SDL_Init_Done\n",
                                      "Init RUDO context \n", "Starting in bundle\n"};
    size_t at = 0;
    for (const auto& line : order) {
        size_t found = run.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << run.out;
        at = found + line.size();
    }
    EXPECT_EQ(run.out.find("launching main.lua"), std::string::npos);
}

const char kMarkerScript[] = R"(
local f = io.open("marker.txt", "w")
for _, key in ipairs({"DEBUG_ENABLED", "LOG_ENABLED", "STEAM_IS_ONLINE", "GraphicsAPI"}) do
    f:write(key, "=", tostring(RUDOEnvironment[key]), "\n")
end
f:write("render async=", tostring(RUDORenderMgr.isAsync()), "\n")
f:close()
)";

TEST(HostStart, StartScriptSeesTheEnvironment) {
    struct Case {
        const char* args;
        const char* marker;
    } cases[] = {
        {"", "DEBUG_ENABLED=nil\nLOG_ENABLED=nil\nSTEAM_IS_ONLINE=nil\nGraphicsAPI=D3D10\nrender async=false\n"},
        // --log has no effect in the packaged start-up (the host says so).
        {"--no_more_pelquor --log --gfx gl",
         "DEBUG_ENABLED=1\nLOG_ENABLED=nil\nSTEAM_IS_ONLINE=nil\nGraphicsAPI=GL3\nrender async=false\n"},
    };
    for (const Case& c : cases) {
        jbtest::TempDir dir;
        MakeGameDir(dir);
        MakePackage(dir, kMarkerScript);
        HostRun run = RunHost(dir.path(), c.args);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("launching main.lua\nlaunched start script\nNO Window created, quit\nbye!!\n"),
                  std::string::npos)
            << c.args << "\n"
            << run.out;
        std::vector<uint8_t> marker = jbtest::ReadFileBytes(dir.file("content/game/marker.txt"));
        EXPECT_EQ(std::string(marker.begin(), marker.end()), c.marker) << c.args << "\n" << run.out;
    }
}

TEST(HostStart, CommandLineChoosesTheBackend) {
    struct Case {
        const char* args;
        const char* line;
    } cases[] = {
        {"", "graphics backend: DX10\n"},
        {"--gfx gl", "graphics backend: GL\n"},
        {"--gfx metal", "fallback to GL3 backend \n"},
        {"--gfx dx11", "graphics backend: DX10\n"},
        {"--gfx dx10", "graphics backend: DX10\n"},
        {"--gfx=gl", "graphics backend: GL\n"},
        {"--gfx=dx10", "graphics backend: DX10\n"},
        {"--gfx gl --gfx dx10", "graphics backend: DX10\n"},
        {"--gfx=dx10 --gfx gl", "graphics backend: GL\n"},
    };
    jbtest::TempDir dir;
    MakeGameDir(dir);
    for (const Case& c : cases) {
        HostRun run = RunHost(dir.path(), c.args);
        EXPECT_EQ(run.code, 1) << c.args;  // no system package
        EXPECT_EQ(run.out.rfind(c.line, 0), 0u) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find("initialize Adapter \n"), std::string::npos) << c.args;
    }
}

// What the host does not take (an unknown option, a --gfx without a value
// or with one outside the table, exact and case-sensitive, any other word)
// is refused with one line on standard error naming it, exit 1, before
// anything starts: nothing on standard output, the start script not run.
TEST(HostStart, ArgumentsItDoesNotTakeAreRefusedBeforeTheStart) {
    const std::string help = " (--help lists the options)\n";
    struct Case {
        const char* args;
        std::string error;
    } cases[] = {
        {"--frobnicate", "error: unknown option --frobnicate" + help},
        {"--gfx gl --frobnicate", "error: unknown option --frobnicate" + help},
        {"--gfx bogus", "error: unknown --gfx value bogus, not dx10, dx11, metal or gl" + help},
        {"--gfx=bogus", "error: unknown --gfx value bogus, not dx10, dx11, metal or gl" + help},
        {"--gfx GL", "error: unknown --gfx value GL, not dx10, dx11, metal or gl" + help},
        {"--gfx", "error: --gfx needs a value: dx10, dx11, metal or gl" + help},
        {"--gfx dx10 whatever --gfx gl", "error: unexpected argument whatever" + help},
    };
    jbtest::TempDir dir;
    MakeGameDir(dir);
    MakePackage(dir, kMarkerScript);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        const std::string cmd = "cd " + jbtest::ShellQuote(dir.path()) + " && SDL_VIDEODRIVER=dummy " +
                                RUDO_HOST_PROGRAM + " " + c.args + " 2> " + jbtest::ShellQuote(dir.file("err.txt")) +
                                " < /dev/null";
        EXPECT_EQ(jbtest::RunCommand(cmd, &out), 1);
        EXPECT_EQ(out, "");
        std::vector<uint8_t> err = jbtest::ReadFileBytes(dir.file("err.txt"));
        EXPECT_EQ(std::string(err.begin(), err.end()), c.error);
        EXPECT_TRUE(jbtest::ReadFileBytes(dir.file("content/game/marker.txt")).empty());
    }
}

TEST(HostStart, HelpListsTheOptionsAndStartsNothing) {
    jbtest::TempDir dir;
    MakeGameDir(dir);
    MakePackage(dir, kMarkerScript);
    HostRun run = RunHost(dir.path(), "--help");
    EXPECT_EQ(run.code, 0) << run.out;
    for (const char* option :
         {"--gfx NAME, --gfx=NAME", "dx10", "dx11", "metal", "gl", "--no_more_pelquor", "--log", "--help"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option << "\n" << run.out;
    EXPECT_EQ(run.out.find("initialize Adapter"), std::string::npos) << run.out;
    EXPECT_TRUE(jbtest::ReadFileBytes(dir.file("content/game/marker.txt")).empty());
}

// With a window: the start script's choice of loop, and an end by SIGTERM
// (SDL turns it into a quit request).
TEST(HostStart, StartScriptChoosesTheMainLoop) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    for (bool async : {true, false}) {
        jbtest::TempDir dir;
        MakeGameDir(dir);
        std::string script = std::string("RUDORenderMgr.setAsync(") + (async ? "true" : "false") +
                             ")\n"
                             "RUDOSim.openWindow('host start test', 160, 120)\n"
                             "RUDOSim.setListener(RUDOSim.EVENT_STOP, function() print('script: stop') end)\n"
                             "RUDOSim.setListener(RUDOSim.EVENT_STEP, function()\n"
                             "  if not stepping then stepping = true print('script: stepping') end\n"
                             "end)\n";
        MakePackage(dir, script);
        std::string log = dir.file("host.log");
        std::string pid;
        jbtest::RunCommand("cd " + dir.path() + " && { " + RUDO_HOST_PROGRAM + " --gfx gl > " + log +
                               " 2>/dev/null < /dev/null & echo $!; }",
                           &pid);
        pid_t host = static_cast<pid_t>(std::stol(pid));
        // Until the loop steps the game (five minutes only a hang reaches):
        // its stop signal is then a quit request, however slow the start.
        std::string out;
        for (int i = 0; i < 6000; ++i) {
            usleep(50 * 1000);
            out.clear();
            jbtest::RunCommand("cat " + log, &out);
            if (out.find("script: stepping\n") != std::string::npos) break;
        }
        kill(host, SIGTERM);
        for (int i = 0; i < 6000 && kill(host, 0) == 0; ++i) usleep(50 * 1000);
        out.clear();
        jbtest::RunCommand("cat " + log, &out);
        if (async) {
            // The update thread may print before the main thread's next line,
            // so only the order of the two is fixed.
            const size_t mode = out.find("MainLoop mode: ASYNC \n");
            ASSERT_NE(mode, std::string::npos) << out;
            EXPECT_NE(out.find("Created Update Thread \n", mode), std::string::npos) << out;
            EXPECT_NE(out.find("Enter Render Main \n"), std::string::npos) << out;
            EXPECT_NE(out.find("Enter Update Main \n"), std::string::npos) << out;
            EXPECT_NE(out.find("Start Render Loop \n"), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find("MainLoop mode: NORMAL \n"), std::string::npos) << out;
            EXPECT_EQ(out.find("Update Thread"), std::string::npos) << out;
        }
        EXPECT_NE(out.find("script: stop\n"), std::string::npos) << out;
        const std::string tail = "bye!!\n";
        EXPECT_EQ(out.size() >= tail.size() ? out.substr(out.size() - tail.size()) : out, tail) << out;
        EXPECT_EQ(out.find("NO Window created"), std::string::npos) << out;
    }
}

}  // namespace
