// The host program built under ThreadSanitizer plays the churn scene
// (data/churn/main.lua) in the two-thread loop, with a real renderer on a
// virtual display and each graphics backend: props made, coloured, moved,
// re-parented and dropped every step in both node groups, textures and
// bodies made and collected while the render thread draws, the camera
// moved, the debug lines and their styles switched, particles emitted and a
// layer's partition made on first use. The sanitizer must report nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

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
    const std::string out = dir.file("run.out");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY CHURN_STEPS=150";
    command += " TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions=" +
               jbtest::ShellQuote(jbtest::SourceRoot() + "/host/tests/tsan/mesa.supp");
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " timeout 500 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + GetParam() + " > " + jbtest::ShellQuote(out) + " 2>&1";
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    const int code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(out);
    const std::string said(bytes.begin(), bytes.end());
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("MainLoop mode: ASYNC"), std::string::npos) << said;
    EXPECT_NE(said.find("churn done"), std::string::npos) << said;
    EXPECT_EQ(said.find("ThreadSanitizer"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Backends, HostChurnRaces, testing::Values("", "--gfx gl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "gl" : "dx10");
                         });

}  // namespace
