// A game played through the host program under an X server, for the
// whole-program drawing tests: the game's folder made from a script, the
// host started on a backend and in a loop, its output kept; and the pixel
// oracle, Pillow reading what the game saved and numpy comparing it with
// the picture the scene's numbers give.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace hostgame {

struct Played {
    int code = -1;
    std::string out;  // stdout and stderr together
    // The end of the output, for failure messages.
    std::string Tail() const { return out.size() > 6000 ? "..." + out.substr(out.size() - 6000) : out; }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
        return n;
    }
};

// The backend and, for the scenes that draw through layers, the loop.
struct Setup {
    const char* name;
    const char* options;  // host options
    bool twoThreads;
    bool IsGL() const { return std::string(options).find("gl") != std::string::npos; }
};
inline void PrintTo(const Setup& setup, std::ostream* os) { *os << setup.name; }
inline const Setup kBackends[] = {{"DefaultBackend", "", false}, {"GL", "--gfx gl", false}};
inline const Setup kBackendsAndLoops[] = {{"DefaultBackend", "", false},
                                          {"GL", "--gfx gl", false},
                                          {"DefaultBackendTwoThreads", "", true},
                                          {"GLTwoThreads", "--gfx gl", true}};
inline std::string SetupName(const testing::TestParamInfo<Setup>& info) { return info.param.name; }

// Runs `script` as content/game/main.lua of a fresh game in `dir` with the
// host options; `OUT/` in the script stands for the folder's path.
inline Played PlayGame(const jbtest::TempDir& dir, std::string script, const Setup& setup) {
    Played played;
    const std::string folder = dir.path() + "/";
    for (size_t at = script.find("OUT/"); at != std::string::npos; at = script.find("OUT/", at + folder.size()))
        script.replace(at, 4, folder);
    if (setup.twoThreads) script = "RUDORenderMgr.setAsync(true)\n" + script;
    mkdir(dir.file("content").c_str(), 0755);
    mkdir(dir.file("content/game").c_str(), 0755);
    if (!jbtest::WriteFileText(dir.file("content/game/main.lua"), script)) return played;
    if (!jbtest::WriteFileBytes(dir.file("content/game/_system.g"), jbtest::ReadFileBytes(RUDO_SYSTEM_PACKAGE)))
        return played;
    // The sanitizer builds' leak checker would report the software
    // driver's own blocks at exit. The limit only guards against a hang,
    // and says so when it ends one.
    const std::string command = "cd " + jbtest::ShellQuote(dir.path()) +
                                " && ASAN_OPTIONS=detect_leaks=0 timeout --verbose -k 5 600 " RUDO_HOST_PROGRAM " " +
                                setup.options + " < /dev/null 2>&1";
    const int status = jbtest::RunCommand(command, &played.out);
    played.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return played;
}

// Reads the PNG with Pillow and compares its colours (RGB, within 2 steps)
// with the picture numpy builds from `expect`: Python that sets `e`, an
// h x w x 3 array (0..255), given h and w and the picture read, `a`.
// Empty when they agree, else what differs.
inline std::string ComparePicture(const std::string& png, int width, int height, const std::string& expect) {
    const std::string code =
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "a = np.array(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
        "h, w = " +
        std::to_string(height) + ", " + std::to_string(width) +
        "\n"
        "if a.shape != (h, w, 3):\n"
        "    print('size', a.shape); sys.exit(0)\n"
        "e = np.zeros((h, w, 3), dtype=int)\n" +
        expect +
        "\n"
        "bad = np.argwhere(np.abs(a - e).max(axis=2) > 2)\n"
        "if len(bad):\n"
        "    y, x = bad[0]\n"
        "    print('%d pixels differ; first at x %d y %d: %s, expected %s' % "
        "(len(bad), x, y, a[y, x].tolist(), e[y, x].tolist()))\n";
    std::string out;
    if (jbtest::RunPythonCode(code, {png}, &out) != 0) return "the oracle failed: " + out;
    return out;
}

// A test of games played on the backend (and loop) of its parameter.
class GameTest : public testing::TestWithParam<Setup> {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
        if (!jbtest::PythonHas("numpy PIL")) GTEST_SKIP() << "numpy and Pillow are needed (scripts/deps.sh)";
    }
    Played Play(const std::string& script) { return PlayGame(dir, script, GetParam()); }
    // The picture OUT/NAME.png of the game agrees with the one `expect` builds.
    void ExpectPicture(const Played& game, const char* name, int width, int height, const std::string& expect) {
        EXPECT_EQ(ComparePicture(dir.file(std::string(name) + ".png"), width, height, expect), "") << name << "\n"
                                                                                                   << game.Tail();
    }
    jbtest::TempDir dir;
};

// Lua: save(image, name) writes OUT/NAME.png; shoot() grabs the window
// now into OUT/shot.png and stops the game.
inline const char kSaveAndStop[] = R"(
function save(image, name) assert(image:write('OUT/' .. name .. '.png'), 'no ' .. name) end
function shoot()
    local image = RUDOImage.new(); RUDOGfxMgr.getFrameBuffer():grabCurrentFrame(image, true)
    save(image, 'shot'); RUDOSim.stop()
end
-- Draws the layers given each frame and shoots the frame-th one.
function shootAfter(frame, ...)
    local layers, drawn = {...}, 0
    table.insert(layers, function() drawn = drawn + 1 if drawn == frame then shoot() end end)
    RUDORenderMgr.setRender(layers)
end
)";

}  // namespace hostgame
