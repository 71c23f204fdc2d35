// The host program as a user meets it: the exit code and the error on
// standard error of each way the start-up fails, stop signals reaching the
// clean shutdown also while a script loops, finished tasks delivered in both
// main loops, a game ending with every engine thread joined, and the run
// command's own virtual display surviving Ctrl-C.
//
// Sections: running the host; start-up failures; stop signals; task
// callbacks in both loops; the end of a run; the run command.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace {

// ---------------------------------------------------------------------------
// Running the host

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// How long a wait for the host may take: only a hang reaches it, however
// busy the machine.
constexpr int kHangMs = 5 * 60 * 1000;

// A program started through the shell in a process group of its own (as a
// terminal's foreground job is), stdout and stderr into files.
class Spawned {
public:
    Spawned(const std::string& dir, const std::string& command, const std::string& outFile,
            const std::string& errFile)
        : mOut(outFile), mErr(errFile) {
        std::string shell = "cd " + jbtest::ShellQuote(dir) + " && exec " + command + " > " +
                            jbtest::ShellQuote(outFile) + " 2> " + jbtest::ShellQuote(errFile) + " < /dev/null";
        mPid = fork();
        if (mPid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (mPid > 0) setpgid(mPid, mPid);
    }
    ~Spawned() {
        if (mPid > 0 && !mDone) {
            kill(-mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    // True once stdout holds the text (within the time: by default five
    // minutes, which only a hang reaches on a busy machine).
    bool WaitForOutput(const std::string& text, int ms = kHangMs) {
        for (int waited = 0; waited <= ms; waited += 50) {
            if (ReadText(mOut).find(text) != std::string::npos) return true;
            if (HasEnded()) return ReadText(mOut).find(text) != std::string::npos;
            usleep(50 * 1000);
        }
        return false;
    }
    // The exit code (128 + signal when a signal killed it), -1 when it has
    // not ended within the time (five minutes by default).
    int Wait(int ms = kHangMs) {
        for (int waited = 0; waited <= ms; waited += 50) {
            if (HasEnded()) return mCode;
            usleep(50 * 1000);
        }
        return -1;
    }
    void Signal(int signal) { kill(mPid, signal); }
    // As Ctrl-C in a terminal: the signal to every process of the group.
    void SignalGroup(int signal) { kill(-mPid, signal); }
    std::string Out() const { return ReadText(mOut); }
    std::string Err() const { return ReadText(mErr); }

private:
    bool HasEnded() {
        if (mDone) return true;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) != mPid) return false;
        mDone = true;
        mCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    pid_t mPid = -1;
    bool mDone = false;
    int mCode = -1;
    std::string mOut, mErr;
};

struct Finished {
    int code = -1;
    std::string out, err;
};

// Runs the host in dir (no window: SDL's dummy video driver) to its end.
// The sanitizer builds' leak checker keeps its own notes off standard error.
Finished RunHostToEnd(const std::string& dir, const std::string& args = "",
                      const std::string& env = "SDL_VIDEODRIVER=dummy LSAN_OPTIONS=print_suppressions=0") {
    Spawned host(dir, "env " + env + " " + RUDO_HOST_PROGRAM + " " + args, dir + "/host.out", dir + "/host.err");
    Finished f;
    f.code = host.Wait();
    f.out = host.Out();
    f.err = host.Err();
    return f;
}

void MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

// content/game with "_system.g": a zip archive (Python's zipfile) holding
// main_package.lua, or the real system package when script is null.
void MakeGame(const jbtest::TempDir& dir, const char* packageScript) {
    MakeDir(dir.file("content"));
    MakeDir(dir.file("content/game"));
    const std::string package = dir.file("content/game/_system.g");
    if (!packageScript) {
        std::vector<uint8_t> bytes = jbtest::ReadFileBytes(RUDO_SYSTEM_PACKAGE);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(jbtest::WriteFileBytes(package, bytes));
        return;
    }
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("main_package.lua"), packageScript));
    std::string code =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.write(sys.argv[2], 'main_package.lua')\n";
    ASSERT_EQ(jbtest::RunPythonCode(code, {package, dir.file("main_package.lua")}), 0);
}

// ---------------------------------------------------------------------------
// Start-up failures

TEST(HostRun, StartFailuresExitNonZeroWithTheErrorOnStandardError) {
    struct Case {
        const char* what;
        bool gameFolder;
        const char* package;      // main_package.lua; null: the real system package; "" none at all
        const char* mainLua;      // the game's main.lua (with the real package), null: none
        const char* garbage;      // bytes written as _system.g instead
        const char* progress;     // a stdout line
        const char* error;        // what standard error says (after the folder, when it starts with '/')
    } cases[] = {
        {"no game folder", false, "", nullptr, nullptr, "no game folder.\n",
         "error: no game folder: @/content/game does not exist"},
        {"no system package", true, "", nullptr, nullptr, "no system package.\n",
         "error: no system package: @/content/game/_system.g does not exist"},
        {"a package that is no archive", true, "", nullptr, "not an archive at all", "failed to mount system package.\n",
         "error: the system package @/content/game/_system.g could not be mounted"},
        {"a start script that does not compile", true, "local x = = 1", nullptr, nullptr, "bundled path",
         "error: the start script _system/main_package.lua could not be loaded: "},
        {"a start script that fails", true, "local t = nil\nt.field = 1", nullptr, nullptr, "launched start script\n",
         "error: the start script failed: "},
        {"main.lua that does not compile", true, nullptr, "function (", nullptr, "launched start script\n",
         "error: the start script failed: main.lua does not compile: main.lua:1:"},
        {"main.lua failing at its top level", true, nullptr, "print('game')\nerror('the game broke')", nullptr,
         "game\n", "error: the start script failed: main.lua:2: the game broke"},
        {"no main.lua", true, nullptr, nullptr, nullptr, "launched start script\n",
         "error: the start script failed: no main.lua in the game folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jbtest::TempDir dir;
        if (c.gameFolder) {
            if (c.package && !*c.package) {
                MakeDir(dir.file("content"));
                MakeDir(dir.file("content/game"));
                if (c.garbage) {
                    ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/_system.g"), c.garbage));
                }
            } else {
                MakeGame(dir, c.package);
            }
            if (c.mainLua) {
                ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), c.mainLua));
            }
        }
        Finished run = RunHostToEnd(dir.path());
        EXPECT_EQ(run.code, 1) << run.out << run.err;
        std::string error = c.error;
        size_t at = error.find('@');
        if (at != std::string::npos) error.replace(at, 1, dir.path());
        EXPECT_NE(run.err.find(error), std::string::npos) << "stderr: " << run.err;
        EXPECT_NE(run.out.find(c.progress), std::string::npos) << run.out;
        // The shutdown still runs to its end.
        EXPECT_NE(run.out.find("NO Window created, quit\nbye!!\n"), std::string::npos) << run.out;
    }
}

TEST(HostRun, AGameThatStartsExitsZeroWithNothingOnStandardError) {
    jbtest::TempDir dir;
    MakeGame(dir, nullptr);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), "print('the game ran')"));
    Finished run = RunHostToEnd(dir.path());
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("the game ran\n"), std::string::npos) << run.out;
}

// ---------------------------------------------------------------------------
// Stop signals

// A busy wait on the simulation's clock: a loop the virtual machine runs in
// its interpreter (each turn calls a native function), so the debug hook
// reaches it.
const char kBusyLoop[] = "while RUDOSim.getDeviceTime() > -1 do end\n";

TEST(HostRun, StopSignalsEndALoopingScriptThroughTheShutdown) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        const char* script;
        int signal;
        const char* before;  // stdout text to wait for before signalling
    } cases[] = {
        {"the start script loops", "", SIGINT, "looping\n"},
        {"a step listener loops, one thread", "RUDORenderMgr.setAsync(false)\n", SIGINT, "MainLoop mode"},
        {"a step listener loops, two threads", "RUDORenderMgr.setAsync(true)\n", SIGTERM, "Start Update Loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jbtest::TempDir dir;
        std::string script = std::string(c.script) +
                             "RUDOSim.openWindow('signals', 160, 120)\n"
                             "RUDOSim.setListener(RUDOSim.EVENT_STOP, function() print('script: stop') end)\n";
        if (std::string(c.what).find("start script") != std::string::npos) {
            script += std::string("print('looping')\n") + kBusyLoop;
        } else {
            script +=
                "local steps = 0\n"
                "RUDOSim.setListener(RUDOSim.EVENT_STEP, function()\n"
                "  steps = steps + 1\n"
                "  if steps == 3 then print('listener looping') " +
                std::string(kBusyLoop) + " end\nend)\n";
        }
        MakeGame(dir, script.c_str());
        Spawned host(dir.path(), std::string(RUDO_HOST_PROGRAM) + " --gfx gl", dir.file("host.out"),
                     dir.file("host.err"));
        ASSERT_TRUE(host.WaitForOutput(c.before)) << host.Out();
        if (std::string(c.what).find("listener") != std::string::npos) {
            ASSERT_TRUE(host.WaitForOutput("listener looping\n")) << host.Out();
        }
        usleep(300 * 1000);
        host.Signal(c.signal);
        int code = host.Wait();
        std::string out = host.Out();
        EXPECT_EQ(code, 128 + c.signal) << out << host.Err();
        EXPECT_NE(out.find("interrupted by signal " + std::to_string(c.signal)), std::string::npos) << out;
        EXPECT_NE(out.find("bye!!\n"), std::string::npos) << out;
        // A stop, not a failure, wherever the script was: the stop listener
        // runs and nothing is reported on standard error.
        EXPECT_NE(out.find("stop signal " + std::to_string(c.signal) + ": quitting\n"), std::string::npos) << out;
        EXPECT_NE(out.find("script: stop\n"), std::string::npos) << out;
        EXPECT_EQ(host.Err().find("error:"), std::string::npos) << host.Err();
    }
}

// Ctrl-C while main.lua's top level loops, before any window: the game
// ends through its shutdown, as after the start; no failure is reported.
TEST(HostRun, CtrlCWhileMainLuaLoopsAtItsTopLevelIsAStop) {
    jbtest::TempDir dir;
    MakeGame(dir, nullptr);
    const std::string main = std::string(
                                 "RUDOSim.setListener(RUDOSim.EVENT_STOP, function() print('stop listener ran') end)\n"
                                 "print('looping')\n") +
                             kBusyLoop + "print('after the loop')\n";
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), main));
    Spawned host(dir.path(),
                 std::string("env SDL_VIDEODRIVER=dummy LSAN_OPTIONS=print_suppressions=0 ") + RUDO_HOST_PROGRAM,
                 dir.file("host.out"), dir.file("host.err"));
    ASSERT_TRUE(host.WaitForOutput("looping\n")) << host.Out();
    usleep(300 * 1000);
    host.Signal(SIGINT);
    EXPECT_EQ(host.Wait(), 128 + SIGINT) << host.Out() << host.Err();
    const std::string out = host.Out();
    EXPECT_NE(out.find("the start script stopped: "), std::string::npos) << out;
    EXPECT_NE(out.find("interrupted by signal 2"), std::string::npos) << out;
    EXPECT_NE(out.find("stop signal 2: quitting\nstop listener ran\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("after the loop"), std::string::npos) << out;
    EXPECT_NE(out.find("bye!!\n"), std::string::npos) << out;
    EXPECT_EQ(host.Err(), "");
}

// A loop the virtual machine compiles to machine code never calls the
// hook: the second signal ends the host at once.
TEST(HostRun, SecondStopSignalEndsACompiledLoopAtOnce) {
    jbtest::TempDir dir;
    MakeGame(dir, "print('spinning')\nlocal x = 0\nwhile true do x = x + 1 end\n");
    Spawned host(dir.path(), std::string("env SDL_VIDEODRIVER=dummy ") + RUDO_HOST_PROGRAM, dir.file("host.out"),
                 dir.file("host.err"));
    ASSERT_TRUE(host.WaitForOutput("spinning\n")) << host.Out();
    host.Signal(SIGINT);
    usleep(700 * 1000);
    host.Signal(SIGINT);
    EXPECT_EQ(host.Wait(), 128 + SIGINT) << host.Out();
    EXPECT_NE(host.Err().find("second stop signal"), std::string::npos) << host.Err();
}

// One signal ends a host that does not answer it (a loop compiled to
// machine code, as engine code that never returns): a few seconds on, with a
// line on standard error and the signal's exit code.
TEST(HostRun, OneStopSignalEndsAHostThatDoesNotAnswer) {
    jbtest::TempDir dir;
    MakeGame(dir, "print('spinning')\nlocal x = 0\nwhile true do x = x + 1 end\n");
    Spawned host(dir.path(), std::string("env SDL_VIDEODRIVER=dummy ") + RUDO_HOST_PROGRAM, dir.file("host.out"),
                 dir.file("host.err"));
    ASSERT_TRUE(host.WaitForOutput("spinning\n")) << host.Out();
    usleep(300 * 1000);
    host.Signal(SIGTERM);
    EXPECT_EQ(host.Wait(), 128 + SIGTERM) << host.Out();
    EXPECT_NE(host.Err().find("stop signal not answered"), std::string::npos) << host.Err();
}

// ---------------------------------------------------------------------------
// Task callbacks in both loops

TEST(HostRun, TaskCallbacksRunInBothMainLoops) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "two threads" : "one thread");
        jbtest::TempDir dir;
        std::string script = std::string("RUDORenderMgr.setAsync(") + (async ? "true" : "false") + ")\n" + R"(
RUDOSim.openWindow('tasks', 160, 120)
local queue = RUDOTaskQueue.new()
local done = {}
local function finished(what)
  done[#done + 1] = what
  if #done == 3 then
    table.sort(done)
    local f = io.open("tasks.txt", "w"); f:write(table.concat(done, "\n"), "\n"); f:close()
    RUDOSim.stop()
  end
end
local f = io.open("input.raw", "wb"); f:write("abc"); f:close()
os.execute("mkdir -p tree && echo packed > tree/a.txt")
local loaded = RUDODataBuffer.new()
loaded:loadAsync("input.raw", queue, function(buffer, ok) finished("load " .. buffer:getString()) end)
local saved = RUDODataBuffer.new()
saved:setString("payload")
saved:saveAsync("saved.raw", queue, function(buffer, ok) finished("save " .. tostring(ok)) end)
KESPKOVHelper.packAsync("tree", "tree.g", KESPKOVHelper.COMPRESS_NONE, queue, function(ok) finished("pack " .. tostring(ok)) end)
)";
        MakeGame(dir, script.c_str());
        Spawned host(dir.path(), std::string(RUDO_HOST_PROGRAM) + " --gfx gl", dir.file("host.out"),
                     dir.file("host.err"));
        int code = host.Wait();
        EXPECT_EQ(code, 0) << host.Out() << host.Err();
        EXPECT_EQ(ReadText(dir.file("content/game/tasks.txt")), "load abc\npack true\nsave true\n") << host.Out();
        EXPECT_EQ(ReadText(dir.file("content/game/saved.raw")), "payload");
    }
}

// ---------------------------------------------------------------------------
// The end of a run

// A game that keeps engine threads busy to its last step: the sound device
// open (SDL's audio thread mixing into its disk driver's file), a task
// queue's worker loading a file every step (some loads still running or not
// yet delivered at the end), frames drawn on the backend; in one loop or
// the other, stopped by the script or by Ctrl-C.
const char kBusyToTheEnd[] = R"(
RUDORenderMgr.setAsync(os.getenv("END_ASYNC") == "1")
RUDOSim.openWindow("the end", 160, 120)
local viewport = RUDOViewport.new()
viewport:setSize(160, 120)
viewport:setScale(160, 120)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.2, 0.3, 0.4, 1)
RUDORenderMgr.setRender({layer})
local studio = assert(RUDOFMODStudioMgr.createSystem(), "no sound system")
local queue = RUDOTaskQueue.new()
local f = io.open("input.raw", "wb"); f:write(string.rep("x", 1048576)); f:close()
local steps, loaded = 0, 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
    steps = steps + 1
    for _ = 1, 4 do
        RUDODataBuffer.new():loadAsync("input.raw", queue, function() loaded = loaded + 1 end)
    end
    if steps == 30 then print("the end: running") end
    if steps == 60 and os.getenv("END_BY_STOP") == "1" then RUDOSim.stop() end
end)
RUDOSim.setListener(RUDOSim.EVENT_STOP, function() print("the end: stop listener, loads delivered: " .. loaded) end)
)";

// Every way a game ends (its own stop, Ctrl-C) in both loops on both
// backends: the exit code it documents, the stop listener run, no
// sanitizer report (the leak checker runs at the exit under the sanitizer
// builds), and no thread of the engine still running when the program ends
// (the host reports one on standard error).
TEST(HostRun, AGameEndsWithEveryEngineThreadJoined) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    struct Case {
        bool async;
        bool byStop;  // RUDOSim.stop(); else SIGINT
        const char* args;
    };
    std::vector<Case> cases;
    for (const char* args : {"", "--gfx gl"})
        for (bool async : {false, true})
            for (bool byStop : {true, false}) cases.push_back({async, byStop, args});
    for (const Case& c : cases) {
        const std::string what = std::string(c.async ? "two threads" : "one thread") +
                                 (c.byStop ? ", RUDOSim.stop()" : ", SIGINT") + (*c.args ? ", gl" : ", dx10");
        SCOPED_TRACE(what);
        jbtest::TempDir dir;
        MakeGame(dir, nullptr);
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), kBusyToTheEnd));
        std::string env = "env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + jbtest::ShellQuote(dir.file("audio.raw")) +
                          " LSAN_OPTIONS=print_suppressions=0 END_ASYNC=" + (c.async ? "1" : "0") +
                          " END_BY_STOP=" + (c.byStop ? "1" : "0") + " ";
        Spawned host(dir.path(), env + RUDO_HOST_PROGRAM + " " + c.args, dir.file("host.out"), dir.file("host.err"));
        // Generous: a loaded machine and a sanitizer build start slowly.
        ASSERT_TRUE(host.WaitForOutput("the end: running\n", 180000)) << host.Out() << host.Err();
        if (!c.byStop) host.Signal(SIGINT);
        const int code = host.Wait(180000);
        const std::string out = host.Out();
        EXPECT_EQ(code, c.byStop ? 0 : 128 + SIGINT) << out << host.Err();
        EXPECT_NE(out.find(c.async ? "MainLoop mode: ASYNC" : "MainLoop mode: NORMAL"), std::string::npos) << out;
        EXPECT_NE(out.find("the end: stop listener"), std::string::npos) << out;
        EXPECT_NE(out.find("bye!!\n"), std::string::npos) << out;
        // Standard error holds the libraries' own notes (the disk audio
        // driver's, the driver's options), nothing of the engine's.
        const std::string err = host.Err();
        for (const char* bad : {"Sanitizer", "shutdown:", "error", "still running"})
            EXPECT_EQ(err.find(bad), std::string::npos) << bad << "\n" << err;
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    }
}

// ---------------------------------------------------------------------------
// The run command

// Ctrl-C reaches every process of the terminal's foreground group. The
// run command's own virtual display must not be among them: the host ends
// through its shutdown, not on a broken X connection.
TEST(HostRun, RunCommandEndsCleanlyOnCtrlCUnderItsOwnDisplay) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    jbtest::TempDir dir;
    MakeDir(dir.file("mygame"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("mygame/main.lua"),
                                      "RUDOSim.openWindow('run command', 160, 120)\nprint('game folder: ' .. "
                                      "lfs.currentdir())\n"));
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY JB_RUN_HOST=" + std::string(RUDO_HOST_PROGRAM) +
                          " JB_RUN_SYSTEM_PACKAGE=" + RUDO_SYSTEM_PACKAGE + " " + jbtest::SourceRoot() +
                          "/scripts/run.sh " + dir.file("mygame") + " --gfx gl";
    Spawned run(dir.path(), command, dir.file("run.out"), dir.file("run.err"));
    ASSERT_TRUE(run.WaitForOutput("MainLoop mode")) << run.Out() << run.Err();
    usleep(300 * 1000);
    run.SignalGroup(SIGINT);
    int code = run.Wait();
    std::string out = run.Out(), err = run.Err();
    EXPECT_EQ(code, 128 + SIGINT) << out << err;
    EXPECT_NE(out.find("game folder: " + dir.file("mygame") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("stop signal 2: quitting\n"), std::string::npos) << out;
    const std::string tail = "bye!!\n";
    EXPECT_EQ(out.size() >= tail.size() ? out.substr(out.size() - tail.size()) : out, tail) << out;
    EXPECT_EQ(err.find("X connection"), std::string::npos) << err;
    EXPECT_EQ(err.find("broken"), std::string::npos) << err;
}

}  // namespace
