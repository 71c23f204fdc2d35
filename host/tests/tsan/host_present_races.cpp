// The host program built under ThreadSanitizer plays the present scene
// (data/present/main.lua) in the two-thread loop on the default backend,
// the Direct3D 10 layer, with a real renderer on a virtual display: the
// render thread presents every frame while the update thread steps a scene
// that changes under it, resizes the window, gives a texture new pixels and
// draws a layer, a prop, a deck and a loading-screen frame itself, beside
// the frame. The sanitizer must
// report nothing, the frames must have been presented, and the draws beside
// the frame are refused with a line that says what to call instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

TEST(HostPresentRaces, FramesPresentWhileTheUpdateThreadRunsWithoutARace) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    jbtest::TempDir dir;
    const std::string game = dir.file("present");
    mkdir(game.c_str(), 0755);
    jbtest::WriteFileBytes(game + "/main.lua",
                           jbtest::ReadFileBytes(jbtest::SourceRoot() + "/host/tests/data/present/main.lua"));
    const std::string out = dir.file("run.out");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY PRESENT_STEPS=150";
    command += " TSAN_OPTIONS=halt_on_error=0:exitcode=66:suppressions=" +
               jbtest::ShellQuote(jbtest::SourceRoot() + "/host/tests/tsan/mesa.supp");
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    // A hang guard only: a loaded machine runs the sanitized host slowly.
    command += " timeout 900 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " > " + jbtest::ShellQuote(out) + " 2>&1";
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    const int code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> bytes = jbtest::ReadFileBytes(out);
    const std::string said(bytes.begin(), bytes.end());
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("graphics backend: DX10"), std::string::npos) << said;
    EXPECT_NE(said.find("MainLoop mode: ASYNC"), std::string::npos) << said;
    EXPECT_EQ(said.find("ThreadSanitizer"), std::string::npos) << said;
    // Frames were presented through the run (the scene prints the render
    // manager's count of frames drawn).
    const size_t done = said.find("present done: ");
    ASSERT_NE(done, std::string::npos) << said;
    EXPECT_GT(std::atoll(said.c_str() + done + 14), 20) << said;
    // Each draw beside the frame is refused and named.
    for (const char* what : {"layer draw", "RUDOGraphicsProp:draw", "RUDODeck:draw", "KESPHelper.draw"})
        EXPECT_NE(said.find(std::string(what) + ": called on the update thread beside the frame"), std::string::npos)
            << what << "\n"
            << said;
    EXPECT_EQ(said.find("shutdown:"), std::string::npos) << said;
}

}  // namespace
