// Every example in examples/ run as a player would run it (the run command,
// on its own virtual display), on both backends and in both loops: it must
// start, log no error, draw after a fixed number of steps the frame its
// expect.py computes from the example's own numbers (examples_check.py),
// and end with no engine thread left running.
// Its sound goes to a file (SDL's disk driver), which expect.py may check,
// as it may check what the example printed. An example with a drive.py
// (an outside client, such as an HTTP one) has it run beside the game: the
// game reads the free port it gets as EXAMPLE_PORT and runs on until the
// client is done.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <future>
#include <mutex>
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
    int driveCode = 0;
    std::string driveOut;
};

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A loopback port nothing listens on now, for an example that serves one;
// every run gets its own, so runs at once never meet. It is taken below the
// kernel's range for outgoing connections (32768 up by default): a port the
// kernel hands out, once let go, may be the local end of any test's next
// connection before the game binds it, and the game's server then never
// starts.
int FreePort() {
    // The runs start side by side, each from a thread of its own: one lock
    // keeps two of them from being handed the same port.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    static int next = 20000 + static_cast<int>(getpid() % 6000);
    for (int tries = 0; tries < 12000; ++tries) {
        const int port = next;
        next = next + 1 < 32000 ? next + 1 : 20000;
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (free) return port;
    }
    return 0;
}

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
    const std::string drive = source + "/drive.py";
    const bool driven = Exists(drive);
    const int port = driven ? FreePort() : 0;
    const std::string done = game + ".driven";
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=disk";
    command += " SDL_DISKAUDIOFILE=" + jbtest::ShellQuote(game + ".audio");
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " RUDO_EXAMPLE_STEPS=" + std::to_string(kSteps);
    command += " RUDO_EXAMPLE_SHOT=" + jbtest::ShellQuote(shot);
    command += std::string(" RUDO_EXAMPLE_ASYNC=") + (async ? "1" : "0");
    if (driven) command += " EXAMPLE_PORT=" + std::to_string(port) + " RUDO_EXAMPLE_WAIT=" + jbtest::ShellQuote(done);
    command += " timeout --verbose 600 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + hostArgs + " > " + jbtest::ShellQuote(out) + " 2>&1";
    ExampleRun run;
    // The client gets the log to watch, the port, and the file that tells
    // the game it is done (written whatever it found).
    std::future<int> client;
    if (driven)
        client = std::async(std::launch::async, [&run, drive, out, port, done] {
            return jbtest::RunPython(drive, {out, std::to_string(port), done}, &run.driveOut);
        });
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    if (driven) run.driveCode = client.get();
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
        std::string name, label, shot;
        bool async;
        std::future<ExampleRun> run;
    };
    std::vector<Job> jobs;
    for (const std::string& name : names)
        for (bool async : {false, true}) {
            const std::string label = name + (async ? "-two" : "-one");
            const std::string shot = dir.file(label + ".png");
            jobs.push_back({name, label, shot, async, std::async(std::launch::async, [&dir, name, label, async, shot] {
                                return RunExample(dir, name, label, async, GetParam().args, shot);
                            })});
        }
    for (Job& job : jobs) {
        SCOPED_TRACE(job.name + (job.async ? ", two-thread loop" : ", one-thread loop"));
        const ExampleRun run = job.run.get();
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(run.driveCode, 0) << run.driveOut << "\n" << run.out;
        EXPECT_NE(run.out.find("example: wrote the frame\n"), std::string::npos) << run.out;
        for (const char* bad : {"AddressSanitizer", "LeakSanitizer", "runtime error", "example.lua:", "main.lua:",
                                "ERROR", "error:", "still running at the end of the program"})
            EXPECT_EQ(run.out.find(bad), std::string::npos) << bad << "\n" << run.out;
        std::string said;
        EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/examples_check.py",
                                    {ExamplesRoot() + "/" + job.name, job.shot, dir.file(job.label + ".out"),
                                     dir.file(job.label + ".audio")},
                                    &said),
                  0)
            << said;
    }
}

// A bank kept in an example's folder (so that the run command plays it as
// it is) is what the bank compiler makes of the description of its name,
// or, without one, of the folder of sounds of its name.
TEST(ExampleBanks, EachIsWhatItsDescriptionCompilesTo) {
    jbtest::TempDir dir;
    int banks = 0;
    for (const std::string& name : ExampleNames()) {
        const std::string folder = ExamplesRoot() + "/" + name;
        DIR* d = opendir(folder.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            const std::string file = e->d_name;
            if (file.size() <= 5 || file.compare(file.size() - 5, 5, ".bank") != 0) continue;
            SCOPED_TRACE(name + "/" + file);
            ++banks;
            const std::string stem = file.substr(0, file.size() - 5);
            const std::string made = dir.file(name + "-" + file);
            const std::string description = folder + "/" + stem + ".json";
            const std::string source = Exists(description) ? description : folder + "/" + stem;
            std::string said;
            ASSERT_EQ(jbtest::RunCommand(jbtest::ShellQuote(RUDO_STUDIOBANK_PROGRAM) + " " +
                                             jbtest::ShellQuote(source) + " " + jbtest::ShellQuote(made) + " 2>&1",
                                         &said),
                      0)
                << said;
            EXPECT_TRUE(jbtest::ReadFileBytes(made) == jbtest::ReadFileBytes(folder + "/" + file))
                << "remake it with the script in examples/" << name;
        }
        closedir(d);
    }
    EXPECT_GT(banks, 0) << "no example keeps a bank";
}

INSTANTIATE_TEST_SUITE_P(Backends, ExampleGames, testing::Values(Backend{"gl", "--gfx gl"}, Backend{"dx10", ""}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
