// Every example in examples/ run as a player would run it (the run command,
// on its own virtual display), on both backends and in both loops: it must
// start, log no error, and draw after a fixed number of steps the frame its
// expect.py computes from the example's own numbers (examples_check.py).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

// Steps before the frame is taken: every example's picture is still by then.
constexpr int kSteps = 150;

std::string ExamplesRoot() { return jbtest::SourceRoot() + "/examples"; }

// The folders of examples/ that say what they must show.
std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    if (DIR* d = opendir(ExamplesRoot().c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            struct stat st;
            if (name[0] != '.' && stat((ExamplesRoot() + "/" + name + "/expect.py").c_str(), &st) == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ExampleRun {
    int code = -1;
    std::string out;
};

// The example's files copied into dir/label, its main.lua as example.lua
// under the harness, started by the run command.
ExampleRun RunExample(const jbtest::TempDir& dir, const std::string& name, const std::string& label, bool async,
               const char* hostArgs, const std::string& shot) {
    const std::string game = dir.file(label);
    mkdir(game.c_str(), 0755);
    const std::string source = ExamplesRoot() + "/" + name;
    jbtest::RunCommand("cp -r " + jbtest::ShellQuote(source) + "/. " + jbtest::ShellQuote(game));
    rename((game + "/main.lua").c_str(), (game + "/example.lua").c_str());
    jbtest::WriteFileBytes(game + "/main.lua",
                           jbtest::ReadFileBytes(jbtest::SourceRoot() + "/host/tests/examples_harness.lua"));
    const std::string out = game + ".out";
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy";
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " RUDO_EXAMPLE_STEPS=" + std::to_string(kSteps);
    command += " RUDO_EXAMPLE_SHOT=" + jbtest::ShellQuote(shot);
    command += std::string(" RUDO_EXAMPLE_ASYNC=") + (async ? "1" : "0");
    command += " timeout 300 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + hostArgs + " > " + jbtest::ShellQuote(out) + " 2>&1";
    ExampleRun run;
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    run.code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(out);
    run.out.assign(bytes.begin(), bytes.end());
    return run;
}

struct Backend {
    const char* name;
    const char* args;
};

class ExampleGames : public testing::TestWithParam<Backend> {};

TEST_P(ExampleGames, EachDrawsWhatItsExpectationSaysInBothLoops) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    const std::vector<std::string> names = ExampleNames();
    ASSERT_FALSE(names.empty()) << "no examples in " << ExamplesRoot();
    jbtest::TempDir dir;
    // Every run at once, each with a display of its own.
    struct Job {
        std::string name, shot;
        bool async;
        std::future<ExampleRun> run;
    };
    std::vector<Job> jobs;
    for (const std::string& name : names)
        for (bool async : {false, true}) {
            const std::string label = name + (async ? "-two" : "-one");
            const std::string shot = dir.file(label + ".png");
            jobs.push_back({name, shot, async, std::async(std::launch::async, [&dir, name, label, async, shot] {
                                return RunExample(dir, name, label, async, GetParam().args, shot);
                            })});
        }
    for (Job& job : jobs) {
        SCOPED_TRACE(job.name + (job.async ? ", two-thread loop" : ", one-thread loop"));
        const ExampleRun run = job.run.get();
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("example: wrote the frame\n"), std::string::npos) << run.out;
        for (const char* bad : {"AddressSanitizer", "LeakSanitizer", "runtime error", "example.lua:", "main.lua:",
                                "ERROR", "error:"})
            EXPECT_EQ(run.out.find(bad), std::string::npos) << bad << "\n" << run.out;
        std::string said;
        EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/examples_check.py",
                                    {ExamplesRoot() + "/" + job.name, job.shot}, &said),
                  0)
            << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ExampleGames, testing::Values(Backend{"gl", "--gfx gl"}, Backend{"dx10", ""}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
