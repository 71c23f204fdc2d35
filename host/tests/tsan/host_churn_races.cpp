// The host program built under ThreadSanitizer plays the churn scene
// (data/churn/main.lua) in the two-thread loop, with a real renderer on a
// virtual display and each graphics backend: props made, coloured, moved,
// re-parented and dropped every step in both node groups, textures and
// bodies made and collected while the render thread draws, the camera
// moved, the debug lines and their styles switched, particles emitted and a
// layer's partition made on first use; sounds mixed on SDL's audio thread
// (its file-writing driver, not the studio layer's capture mode), movie
// clips decoded by the movie kit's workers, skeleton props posed, and clips
// and skeletons collected while the render thread draws; decks of each kind
// and material batches edited, grown and shrunk while the frame draws them.
// The sanitizer must report nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

class HostChurnRaces : public testing::TestWithParam<const char*> {};

TEST_P(HostChurnRaces, TheChurnSceneRunsWithoutARace) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    jbtest::TempDir dir;
    const std::string game = dir.file("churn");
    mkdir(game.c_str(), 0755);
    jbtest::WriteFileBytes(game + "/main.lua",
                           jbtest::ReadFileBytes(jbtest::SourceRoot() + "/host/tests/data/churn/main.lua"));
    // The scene's sound bank (the demo's archive), a skeleton and a movie.
    jbtest::WriteFileBytes(game + "/game.g", jbtest::ReadFileBytes(RUDO_GAME_ARCHIVE));
    for (const char* name : {"rig.json", "rig.atlas", "rig.png"})
        jbtest::WriteFileBytes(game + "/" + name,
                               jbtest::ReadFileBytes(jbtest::SourceRoot() + "/src/rudo-skeleton/tests/data/" + name));
    ASSERT_EQ(jbtest::RunCommand(jbtest::ShellQuote(JB_MOVIE_MAKER) + " " + jbtest::ShellQuote(game + "/clip.ogv") +
                                 " 32 32 30 45 --audio"),
              0);
    const std::string out = dir.file("run.out");
    const std::string sound = dir.file("audio.raw");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY CHURN_STEPS=150";
    command += " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + jbtest::ShellQuote(sound);
    command += " TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions=" +
               jbtest::ShellQuote(jbtest::SourceRoot() + "/host/tests/tsan/mesa.supp");
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " timeout --verbose 1200 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + GetParam() + " > " + jbtest::ShellQuote(out) + " 2>&1";
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    const int code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(out);
    const std::string said(bytes.begin(), bytes.end());
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("MainLoop mode: ASYNC"), std::string::npos) << said;
    EXPECT_NE(said.find("churn done"), std::string::npos) << said;
    EXPECT_EQ(said.find("ThreadSanitizer"), std::string::npos) << said;
    EXPECT_NE(said.find("churn media:"), std::string::npos) << said;
    EXPECT_NE(said.find("churn decks: 150 steps"), std::string::npos) << "the deck edits stopped\n" << said;
    EXPECT_EQ(said.find("steady clip at 0.00 s"), std::string::npos) << "the movie never played\n" << said;
    // SDL's thread mixed the sounds: the driver's file holds more than silence.
    const std::vector<uint8_t> mixed = jbtest::ReadFileBytes(sound);
    size_t loud = 0;
    for (size_t i = 0; i + 4 <= mixed.size(); i += 4) {
        float v;
        std::memcpy(&v, &mixed[i], 4);
        if (std::fabs(v) > 1e-3f) ++loud;
    }
    EXPECT_GT(loud, 1000u) << mixed.size() << " bytes from SDL's audio driver";
}

INSTANTIATE_TEST_SUITE_P(Backends, HostChurnRaces, testing::Values("", "--gfx gl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "gl" : "dx10");
                         });

}  // namespace
