// The two-thread loop as a script meets it: a scene with the default node
// groups (props and a particle fountain that never join the render group)
// run by the host program in both loops, on both backends, its frames at
// fixed steps read back and checked against the picture the steps describe
// (two_thread_frames.py computes it) and against each other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <future>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

const int kTwoThreadShots[] = {5, 17, 40, 61};

struct TwoThreadRun {
    int code = -1;
    std::string out, shots;
};

// The scene copied into dir/NAME and started there by the run command (on
// a virtual display of its own).
TwoThreadRun RunTwoThreadScene(const jbtest::TempDir& dir, const std::string& name, bool async,
                               const std::string& hostArgs) {
    TwoThreadRun run;
    const std::string game = dir.file(name);
    run.shots = game + "/shots";
    mkdir(game.c_str(), 0755);
    mkdir(run.shots.c_str(), 0755);
    jbtest::WriteFileBytes(game + "/main.lua",
                           jbtest::ReadFileBytes(jbtest::SourceRoot() + "/host/tests/data/two-thread/main.lua"));
    std::string shots;
    for (int step : kTwoThreadShots) shots += (shots.empty() ? "" : ",") + std::to_string(step);
    const std::string out = game + "/run.out";
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy";
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " SCENE_SHOTS=" + shots + " SCENE_DIR=" + jbtest::ShellQuote(run.shots);
    command += std::string(" SCENE_ASYNC=") + (async ? "1" : "0");
    command += " timeout 120 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + hostArgs + " > " + jbtest::ShellQuote(out) + " 2>&1";
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    run.code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(out);
    run.out.assign(bytes.begin(), bytes.end());
    return run;
}

class HostTwoThread : public testing::TestWithParam<const char*> {};

TEST_P(HostTwoThread, DefaultGroupsDrawTheStateOfEachHandOverAsTheOneThreadLoop) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    jbtest::TempDir dir;
    std::future<TwoThreadRun> first =
        std::async(std::launch::async, [&] { return RunTwoThreadScene(dir, "one", false, GetParam()); });
    TwoThreadRun two = RunTwoThreadScene(dir, "two", true, GetParam());
    TwoThreadRun one = first.get();
    std::vector<std::string> args;
    for (const TwoThreadRun* run : {&one, &two}) {
        EXPECT_EQ(run->code, 0) << run->out;
        EXPECT_NE(run->out.find("scene done"), std::string::npos) << run->out;
        for (const char* bad : {"AddressSanitizer", "runtime error", "main.lua:"})
            EXPECT_EQ(run->out.find(bad), std::string::npos) << bad << "\n" << run->out;
    }
    EXPECT_NE(one.out.find("MainLoop mode: NORMAL"), std::string::npos) << one.out;
    EXPECT_NE(two.out.find("MainLoop mode: ASYNC"), std::string::npos) << two.out;
    for (int step : kTwoThreadShots) {
        char name[32];
        std::snprintf(name, sizeof name, "/step-%03d.png", step);
        ASSERT_FALSE(jbtest::ReadFileBytes(one.shots + name).empty()) << one.out;
        ASSERT_FALSE(jbtest::ReadFileBytes(two.shots + name).empty()) << two.out;
        args.insert(args.end(), {std::to_string(step), one.shots + name, two.shots + name});
    }
    std::string said;
    EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/two_thread_frames.py", args, &said), 0) << said;
}

INSTANTIATE_TEST_SUITE_P(Backends, HostTwoThread, testing::Values("", "--gfx gl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "gl" : "dx10");
                         });

}  // namespace
