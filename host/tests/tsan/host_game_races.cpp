// The host program built under ThreadSanitizer, in the two-thread loop, on
// each graphics backend with a real renderer on a virtual display, doing
// what a game does every frame:
// - the game-frame scene (data/game-frame/main.lua): a HUD label showing
//   the last frame's render time every step, particle systems in the
//   default node group emitting and pushing sprites while they are drawn,
//   the physics debug lines switched, a debug interface window open, tile
//   grids and labels made, changed and dropped for the collector;
// - the bundled demo played with a seeded recording of random input
//   (random_input.py: moves, clicks, Tab for the physics lines, Escape for
//   the pause menu).
// The sanitizer must report nothing. Each run is bounded by steps, not
// time; JB_RACE_SOAK_STEPS sets a longer run by hand (at 60 steps a second,
// 10800 is three minutes of play).
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

int Steps(int ordinary) {
    const char* soak = std::getenv("JB_RACE_SOAK_STEPS");
    return soak && std::atoi(soak) > 0 ? std::atoi(soak) : ordinary;
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The sanitizer's reports in the program's output.
int CountReports(const std::string& said) {
    int n = 0;
    for (size_t at = said.find("WARNING: ThreadSanitizer"); at != std::string::npos;
         at = said.find("WARNING: ThreadSanitizer", at + 1))
        ++n;
    return n;
}

struct GameRun {
    int code = -1;
    std::string out;
};

// Plays the game folder through the run command with `env` added, the
// sanitizer told to go on after a report and to end with code 66. The
// limit guards against a hang only: ten times the steps' own time.
GameRun PlayGame(const jbtest::TempDir& dir, const std::string& game, const std::string& env, int steps,
                 const char* backend) {
    const std::string out = dir.file("run.out");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + env;
    command += " TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions=" +
               jbtest::ShellQuote(jbtest::SourceRoot() + "/host/tests/tsan/mesa.supp");
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " timeout " + std::to_string(600 + steps / 6) + " " +
               jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " + jbtest::ShellQuote(game) + " " +
               backend + " > " + jbtest::ShellQuote(out) + " 2>&1";
    GameRun run;
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    run.code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(out);
    return run;
}

void ExpectNoRace(const GameRun& run) {
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("MainLoop mode: ASYNC"), std::string::npos) << run.out;
    EXPECT_EQ(CountReports(run.out), 0) << run.out;
    EXPECT_EQ(run.out.find("ThreadSanitizer"), std::string::npos) << run.out;
}

class HostGameRaces : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    }
};

TEST_P(HostGameRaces, TheGameFrameSceneRunsWithoutARace) {
    jbtest::TempDir dir;
    const std::string game = dir.file("game-frame");
    mkdir(game.c_str(), 0755);
    jbtest::WriteFileBytes(game + "/main.lua",
                           jbtest::ReadFileBytes(jbtest::SourceRoot() + "/host/tests/data/game-frame/main.lua"));
    const int steps = Steps(150);
    const GameRun run = PlayGame(dir, game, "GAME_STEPS=" + std::to_string(steps), steps, GetParam());
    ExpectNoRace(run);
    EXPECT_NE(run.out.find("game frame: " + std::to_string(steps) + " steps"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("game frame done"), std::string::npos) << run.out;
}

TEST_P(HostGameRaces, TheDemoPlayedAtRandomRunsWithoutARace) {
    jbtest::TempDir dir;
    const std::string game = dir.file("demo");
    mkdir(game.c_str(), 0755);
    const std::string source = jbtest::SourceRoot() + "/content/game";
    DIR* folder = opendir(source.c_str());
    ASSERT_NE(folder, nullptr) << source;
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0)
            jbtest::WriteFileBytes(game + "/" + name, jbtest::ReadFileBytes(source + "/" + name));
    }
    closedir(folder);
    jbtest::WriteFileBytes(game + "/game.g", jbtest::ReadFileBytes(RUDO_GAME_ARCHIVE));
    const int steps = Steps(3600);  // a minute of play
    const std::string recording = dir.file("random.rec");
    std::string said;
    ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/tsan/random_input.py",
                                {recording, std::to_string(steps), "1"}, &said),
              0)
        << said;
    const std::string env = "RUDO_DEMO_ASYNC=1 RUDO_DEMO_STEPS=" + std::to_string(steps) +
                            " RUDO_DEMO_PLAYBACK=" + jbtest::ShellQuote(recording);
    const GameRun run = PlayGame(dir, game, env, steps, GetParam());
    ExpectNoRace(run);
    EXPECT_NE(run.out.find("playtest: stopping after " + std::to_string(steps) + " steps\n"), std::string::npos)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Backends, HostGameRaces, testing::Values("", "--gfx gl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "gl" : "dx10");
                         });

}  // namespace
