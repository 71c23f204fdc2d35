// The bundled demo played from a recording, end to end: the host program
// started by the run command (on the command's own virtual display), the
// game's test harness (content/game/playtest.lua) feeding the recording
// that demo_recording.py writes (a coin taken with its burst, a slime
// reaching the player, the pause menu opened and closed, the physics debug
// lines shown) step by step and writing screenshots. Each screenshot must
// show what demo_frame_facts.py says it must (the HUD's text glyph for
// glyph, the sparks, the menu), match its backend's golden frame and the
// other backend's within the tolerance, and come out the same, pixel for
// pixel, with the simulation on its own thread; damaged recordings end the
// playback with a message, and the game runs on.
//
// The goldens come from this same test: JB_UPDATE_GOLDENS=1 writes each
// backend's one-thread frames into host/tests/data/demo/<backend>/ instead
// of comparing them there (look at them before committing).
//
// Sections: playing the demo; the frames; damaged recordings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

// ---------------------------------------------------------------------------
// Playing the demo

constexpr int kSteps = 580;
// Each screenshot, with the HUD's texts it must show and what else must be
// in it (demo_frame_facts.py's words).
struct Shot {
    int step;
    const char* status;
    const char* facts;
};
const Shot kShots[] = {
    {140, "SCORE 10  COINS LEFT 7  KNOCKS 0", "sparks"},  // the coin taken at step 129
    {300, "SCORE 5  COINS LEFT 7  KNOCKS 1", ""},         // a slime reached the player
    {440, "SCORE 5  COINS LEFT 7  KNOCKS 1", "menu"},     // Escape at 420
    {500, "SCORE 5  COINS LEFT 7  KNOCKS 1", ""},         // closed at 470; Tab at 490
    {580, "SCORE 5  COINS LEFT 7  KNOCKS 1", ""},
};
// The one frame with the physics debug lines shown (Tab at step 490, again
// at 520).
constexpr int kDebugLinesShot = 500;

std::string DemoData() { return jbtest::SourceRoot() + "/host/tests/data/demo"; }

// The playthrough's recording, written by its script into `dir`.
std::string MakeRecording(const jbtest::TempDir& dir) {
    const std::string path = dir.file("playthrough.rec");
    std::string said;
    if (jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/demo_recording.py", {path}, &said) != 0) return "";
    return path;
}

bool UpdateGoldens() {
    const char* v = std::getenv("JB_UPDATE_GOLDENS");
    return v && *v && std::strcmp(v, "0") != 0;
}

std::string ShotName(int step) {
    char name[32];
    std::snprintf(name, sizeof name, "step-%03d.png", step);
    return name;
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

struct Play {
    int code = -1;
    std::string out;
    std::string shots;  // the folder of the screenshots
};

// The demo's scripts and packed assets copied into dir/NAME, started there by
// scripts/run.sh with the harness's settings in the environment; the run
// command starts a virtual display of its own. `async`: "1" the two-thread
// loop, "0" the one-thread loop, null the loop the game starts in by itself.
Play PlayDemo(const jbtest::TempDir& dir, const std::string& name, const std::string& recording, int steps,
              const std::string& shots, const char* async, const std::string& hostArgs) {
    Play play;
    const std::string game = dir.file(name);
    play.shots = game + "/shots";
    mkdir(game.c_str(), 0755);
    mkdir(play.shots.c_str(), 0755);
    const std::string source = jbtest::SourceRoot() + "/content/game/";
    for (const char* file : {"main.lua", "playtest.lua", "view.lua", "hud.lua", "burst.lua", "enemies.lua", "menu.lua"})
        jbtest::WriteFileBytes(game + "/" + file, jbtest::ReadFileBytes(source + file));
    jbtest::WriteFileBytes(game + "/game.g", jbtest::ReadFileBytes(RUDO_GAME_ARCHIVE));
    const std::string out = game + "/run.out";
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy";
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " RUDO_DEMO_STEPS=" + std::to_string(steps);
    command += " RUDO_DEMO_PLAYBACK=" + jbtest::ShellQuote(recording);
    command += " RUDO_DEMO_SHOTS=" + jbtest::ShellQuote(shots);
    command += " RUDO_DEMO_SHOT_DIR=" + jbtest::ShellQuote(play.shots);
    if (async) command += std::string(" RUDO_DEMO_ASYNC=") + async;
    command += " timeout --verbose 600 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + hostArgs + " > " + jbtest::ShellQuote(out) + " 2>&1";
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    play.code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    play.out = ReadText(out);
    return play;
}

void ExpectCleanEnd(const Play& play, int steps) {
    EXPECT_EQ(play.code, 0) << play.out;
    EXPECT_NE(play.out.find("playtest: stopping after " + std::to_string(steps) + " steps\n"), std::string::npos)
        << play.out;
    EXPECT_NE(play.out.find("bye!!\n"), std::string::npos) << play.out;
    for (const char* bad : {"AddressSanitizer", "LeakSanitizer", "runtime error", "playtest.lua:", "main.lua:"})
        EXPECT_EQ(play.out.find(bad), std::string::npos) << bad << "\n" << play.out;
}

// ---------------------------------------------------------------------------
// The frames

// Each comparison is three arguments (mode, frame, frame), all of them made
// by one run of the script.
bool FramesAgree(const std::vector<std::string>& comparisons, std::string* said) {
    return jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/demo_frames.py", comparisons, said) == 0;
}

struct Backend {
    const char* name;
    const char* args;  // host options
};

class DemoPlaythrough : public testing::TestWithParam<Backend> {};

TEST_P(DemoPlaythrough, FramesMatchTheGoldensWithAndWithoutTheSimulationThread) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    const Backend backend = GetParam();
    const bool dx10 = std::strcmp(backend.name, "dx10") == 0;
    std::string shots;
    for (const Shot& shot : kShots) shots += (shots.empty() ? "" : ",") + std::to_string(shot.step);
    jbtest::TempDir dir;
    const std::string recording = MakeRecording(dir);
    ASSERT_FALSE(recording.empty());
    // The two runs at once, each with a display of its own.
    std::future<Play> first = std::async(
        std::launch::async, [&] { return PlayDemo(dir, "one", recording, kSteps, shots, "0", backend.args); });
    Play two = PlayDemo(dir, "two", recording, kSteps, shots, "1", backend.args);
    Play one = first.get();
    ExpectCleanEnd(one, kSteps);
    ExpectCleanEnd(two, kSteps);
    EXPECT_NE(one.out.find("MainLoop mode: NORMAL"), std::string::npos) << one.out;
    EXPECT_NE(two.out.find("MainLoop mode: ASYNC"), std::string::npos) << two.out;
    for (const Play* play : {&one, &two}) {
        // The menu opened at step 420 and closed at 470, once each.
        const size_t opened = play->out.find("menu: open\n");
        EXPECT_NE(opened, std::string::npos) << play->out;
        EXPECT_NE(play->out.find("menu: closed\n", opened), std::string::npos) << play->out;
    }
    const std::string other = dx10 ? "gl" : "dx10";
    std::vector<std::string> comparisons;
    for (const Shot& shot : kShots) {
        SCOPED_TRACE(ShotName(shot.step));
        const std::string golden = DemoData() + "/" + backend.name + "/" + ShotName(shot.step);
        const std::string a = one.shots + "/" + ShotName(shot.step), b = two.shots + "/" + ShotName(shot.step);
        ASSERT_FALSE(jbtest::ReadFileBytes(a).empty()) << one.out;
        ASSERT_FALSE(jbtest::ReadFileBytes(b).empty()) << two.out;
        // What the frame must show, from the game's rules and its font.
        std::vector<std::string> facts = {a, shot.status, "FPS 60"};
        if (*shot.facts) facts.push_back(shot.facts);
        std::string said;
        EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/demo_frame_facts.py", facts, &said), 0)
            << said;
        comparisons.insert(comparisons.end(), {"same", a, b});
        if (UpdateGoldens()) {
            ASSERT_TRUE(jbtest::WriteFileBytes(golden, jbtest::ReadFileBytes(a)));
            continue;
        }
        comparisons.insert(comparisons.end(), {"match", golden, a});
        // Across the backends: the physics picture's outlines lie on pixel
        // boundaries, which the two rasterise to either side of.
        const std::string theirs = DemoData() + "/" + other + "/" + ShotName(shot.step);
        comparisons.insert(comparisons.end(), {shot.step == kDebugLinesShot ? "near" : "match", theirs, a});
    }
    // The script names each pair of frames that differ.
    std::string said;
    EXPECT_TRUE(FramesAgree(comparisons, &said)) << said;
}

// Started as a fresh player starts it (no loop asked for), the demo runs
// the two-thread loop, on both backends.
TEST_P(DemoPlaythrough, AFreshStartRunsTheTwoThreadLoop) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    jbtest::TempDir dir;
    const std::string recording = MakeRecording(dir);
    ASSERT_FALSE(recording.empty());
    Play play = PlayDemo(dir, "fresh", recording, 60, "", nullptr, GetParam().args);
    ExpectCleanEnd(play, 60);
    EXPECT_NE(play.out.find("playtest: two-thread loop\n"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("MainLoop mode: ASYNC"), std::string::npos) << play.out;
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoPlaythrough,
                         testing::Values(Backend{"gl", "--gfx gl"}, Backend{"dx10", ""}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Damaged recordings

std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

TEST(DemoPlayback, DamagedRecordingsEndThePlaybackWithAMessageAndTheGameRunsOn) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    jbtest::TempDir dir;
    const std::string playthrough = MakeRecording(dir);
    ASSERT_FALSE(playthrough.empty());
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(playthrough);
    ASSERT_GT(bytes.size(), 64u);
    const std::string good(bytes.begin(), bytes.end());
    // The playthrough's recording starts with two one-key chunks of 19 bytes
    // (steps 5 and 16): a key record is a 10-byte header and 9 bytes.
    ASSERT_EQ(good.substr(4, 4), U32(19));
    ASSERT_EQ(good.substr(27, 8), U32(16) + U32(19));
    struct Case {
        const char* what;
        std::string recording;
        std::vector<std::string> said;  // lines of standard output
    } cases[] = {
        {"cut inside the second record",
         good.substr(0, 27 + 8 + 10),
         {"playtest: the recording ends inside the chunk of step 16 (10 of 19 bytes)",
          "input playback stopped at byte 19 of 29: the recording ends inside a record",
          "playtest: playback ended at byte 19: the recording ends inside a record"}},
        {"cut inside a chunk header", good.substr(0, 27 + 5),
         {"playtest: the recording ends inside a chunk header at byte 27 of 32"}},
        {"a chunk claiming 4 GB", U32(3) + U32(0xFFFFFFFFu) + good.substr(8, 19),
         {"playtest: the recording ends inside the chunk of step 3 (19 of 4294967295 bytes)"}},
        {"records for a device that does not exist", U32(5) + U32(40) + std::string(40, '\xC7'),
         {"input playback stopped at byte 0 of 40: a record for an input slot that has no sensor",
          "playtest: playback ended at byte 0: a record for an input slot that has no sensor"}},
        {"a record for a sensor slot past the keyboard's device's last",
         U32(4) + U32(19) + std::string("\x00\x7F", 2) + std::string(17, '\0'),
         {"input playback stopped at byte 0 of 19: a record for an input slot that has no sensor"}},
    };
    // Every case at once, each with a display of its own.
    std::vector<std::future<Play>> plays;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string recording = dir.file("damaged-" + std::to_string(i) + ".rec");
        const std::string& bytes = cases[i].recording;
        ASSERT_TRUE(jbtest::WriteFileBytes(recording, std::vector<uint8_t>(bytes.begin(), bytes.end())));
        plays.push_back(std::async(std::launch::async, [&dir, recording, i] {
            return PlayDemo(dir, "game-" + std::to_string(i), recording, 80, "", "0", "--gfx gl");
        }));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Play play = plays[i].get();
        ExpectCleanEnd(play, 80);
        for (const std::string& line : cases[i].said)
            EXPECT_NE(play.out.find(line + "\n"), std::string::npos) << play.out;
    }
}

}  // namespace
