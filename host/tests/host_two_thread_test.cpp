// The two-thread loop as a script meets it: a scene with the default node
// groups (props and a particle fountain that never join the render group,
// and a render function drawing with RUDODraw) run by the host program in
// both loops, on both backends, its frames at fixed steps read back and
// checked against the picture the steps describe (two_thread_frames.py
// computes it) and against each other; and a seeded stress scene
// (data/two-thread/stress.lua) whose frames at fixed steps must be the same
// in both loops, pixel for pixel; a scene editing decks and material
// batches beside the frame (data/two-thread/deck-edit.lua); and a scene
// dropping a parent the last frame drew (data/two-thread/dropped-parent.lua).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <future>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

namespace {

const int kTwoThreadShots[] = {5, 17, 40, 61};
const int kStressShots[] = {3, 12, 26, 41, 57, 70};

struct TwoThreadRun {
    int code = -1;
    std::string out, shots;
};

// A scene of data/two-thread: its script and the steps it writes.
struct TwoThreadScene {
    const char* script;
    std::vector<int> shots;
};

// The scene copied into dir/NAME as its main.lua and started there by the
// run command (on a virtual display of its own); files made before are
// copied beside it.
TwoThreadRun RunTwoThreadScene(const jbtest::TempDir& dir, const std::string& name, bool async,
                               const std::string& hostArgs, const TwoThreadScene& scene = {"main.lua", {}},
                               const std::vector<std::string>& files = {}) {
    TwoThreadRun run;
    const std::string game = dir.file(name);
    run.shots = game + "/shots";
    mkdir(game.c_str(), 0755);
    mkdir(run.shots.c_str(), 0755);
    jbtest::WriteFileBytes(game + "/main.lua",
                           jbtest::ReadFileBytes(jbtest::SourceRoot() + "/host/tests/data/two-thread/" + scene.script));
    for (const std::string& file : files)
        jbtest::WriteFileBytes(game + "/" + file.substr(file.rfind('/') + 1), jbtest::ReadFileBytes(file));
    std::string shots;
    const std::vector<int> steps =
        scene.shots.empty() ? std::vector<int>(std::begin(kTwoThreadShots), std::end(kTwoThreadShots)) : scene.shots;
    for (int step : steps) shots += (shots.empty() ? "" : ",") + std::to_string(step);
    const std::string out = game + "/run.out";
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy";
    // The leak check at exit stops the world and walks each thread's
    // dynamic thread-local blocks as the sanitizer runtime recorded them;
    // after the GL driver's one-thread run of the dropped-parent scene it
    // recorded a block with a nonsense range (begin 0x25be), and its
    // tracer faults there instead of reporting. Those blocks are heap
    // blocks reachable from each thread's own vector, so the check still
    // sees what they point at without the recording.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        command += " ASAN_OPTIONS=" + jbtest::ShellQuote(std::string(asan) + ":intercept_tls_get_addr=0");
    command += " SCENE_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    command += " JB_RUN_HOST=" + jbtest::ShellQuote(RUDO_HOST_PROGRAM);
    command += " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE);
    command += " SCENE_SHOTS=" + shots + " SCENE_DIR=" + jbtest::ShellQuote(run.shots);
    command += std::string(" SCENE_ASYNC=") + (async ? "1" : "0");
    command += " timeout --verbose 600 " + jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " " +
               jbtest::ShellQuote(game) + " " + hostArgs + " > " + jbtest::ShellQuote(out) + " 2>&1";
    const int status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && " + command);
    run.code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(out);
    run.out.assign(bytes.begin(), bytes.end());
    return run;
}

// The scene run in the one-thread and the two-thread loop at once, with
// what every run must show checked: a clean end, "scene done", no
// sanitizer, runtime or script error (nor `alsoBad`), each loop's mode.
struct BothLoops {
    TwoThreadRun one, two;
};

BothLoops RunInBothLoops(const jbtest::TempDir& dir, const std::string& hostArgs,
                         const TwoThreadScene& scene = {"main.lua", {}}, const std::vector<std::string>& files = {},
                         const char* alsoBad = "AddressSanitizer") {
    std::future<TwoThreadRun> first =
        std::async(std::launch::async, [&] { return RunTwoThreadScene(dir, "one", false, hostArgs, scene, files); });
    BothLoops runs;
    runs.two = RunTwoThreadScene(dir, "two", true, hostArgs, scene, files);
    runs.one = first.get();
    for (const TwoThreadRun* run : {&runs.one, &runs.two}) {
        EXPECT_EQ(run->code, 0) << run->out;
        EXPECT_NE(run->out.find("scene done"), std::string::npos) << run->out;
        for (const char* bad : {"AddressSanitizer", "runtime error", "main.lua:", alsoBad})
            EXPECT_EQ(run->out.find(bad), std::string::npos) << bad << "\n" << run->out;
    }
    EXPECT_NE(runs.one.out.find("MainLoop mode: NORMAL"), std::string::npos) << runs.one.out;
    EXPECT_NE(runs.two.out.find("MainLoop mode: ASYNC"), std::string::npos) << runs.two.out;
    return runs;
}

// The shot `name` of both loops appended to the oracle's arguments (one
// loop's file, the other's); false, with the run's output, when a shot is
// missing.
testing::AssertionResult ShotArgs(const BothLoops& runs, const std::string& name, std::vector<std::string>& args) {
    for (const TwoThreadRun* run : {&runs.one, &runs.two})
        if (jbtest::ReadFileBytes(run->shots + name).empty())
            return testing::AssertionFailure() << "no shot " << name << "\n" << run->out;
    args.insert(args.end(), {runs.one.shots + name, runs.two.shots + name});
    return testing::AssertionSuccess();
}

// Each step's shot of both loops as the oracle's arguments (step, one
// loop's file, the other's).
testing::AssertionResult StepShotArgs(const BothLoops& runs, const std::vector<int>& steps,
                                      std::vector<std::string>& args) {
    for (int step : steps) {
        char name[32];
        std::snprintf(name, sizeof name, "/step-%03d.png", step);
        args.push_back(std::to_string(step));
        testing::AssertionResult found = ShotArgs(runs, name, args);
        if (!found) return found;
    }
    return testing::AssertionSuccess();
}

class HostTwoThread : public testing::TestWithParam<const char*> {};

TEST_P(HostTwoThread, DefaultGroupsDrawTheStateOfEachHandOverAsTheOneThreadLoop) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    jbtest::TempDir dir;
    const BothLoops runs = RunInBothLoops(dir, GetParam());
    std::vector<std::string> args;
    ASSERT_TRUE(StepShotArgs(runs, std::vector<int>(std::begin(kTwoThreadShots), std::end(kTwoThreadShots)), args));
    std::string said;
    EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/host/tests/two_thread_frames.py", args, &said), 0) << said;
}

// The stress scene: both loops write the same frames at every step it
// grabs, and the frames show the scene (not an empty picture).
TEST_P(HostTwoThread, AStressSceneDrawsTheSameFramesInBothLoops) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    jbtest::TempDir dir;
    const std::string movie = dir.file("clip.ogv");
    ASSERT_EQ(jbtest::RunCommand(jbtest::ShellQuote(JB_MOVIE_MAKER) + " " + jbtest::ShellQuote(movie) + " 32 32 30 45"),
              0);
    std::vector<std::string> files = {movie};
    for (const char* name : {"rig.json", "rig.atlas", "rig.png"})
        files.push_back(jbtest::SourceRoot() + "/src/rudo-skeleton/tests/data/" + name);
    const TwoThreadScene scene{"stress.lua", std::vector<int>(std::begin(kStressShots), std::end(kStressShots))};
    const BothLoops runs = RunInBothLoops(dir, GetParam(), scene, files, "did not load");
    std::vector<std::string> args;
    ASSERT_TRUE(StepShotArgs(runs, scene.shots, args));
    std::string said;
    EXPECT_EQ(jbtest::RunPythonCode(R"(import sys
import numpy as np
from PIL import Image
ok = True
a = sys.argv[1:]
for i in range(0, len(a), 3):
    one, two = (np.asarray(Image.open(f).convert('RGB')).astype(int) for f in a[i + 1:i + 3])
    apart = (np.abs(one - two).max(axis=2) > 0).sum()
    lit = (one.max(axis=2) > 0).sum()
    if apart or lit < 400:
        ok = False
        print('step %s: %d pixels differ between the loops, %d lit' % (a[i], apart, lit))
sys.exit(0 if ok else 1)
)",
                                    args, &said),
              0)
        << said;
}

// Immediate drawing from a step listener (not a render function) paints a
// canvas: in the two-thread loop the commands wait for the next frame and
// run at its start, as the one-thread loop runs them between frames. The
// canvas is the picture the steps describe (numpy) in both loops.
TEST_P(HostTwoThread, AStepListenersImmediateDrawingReachesTheNextFrame) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    jbtest::TempDir dir;
    const TwoThreadScene scene{"step-draw.lua", {0}};
    const BothLoops runs = RunInBothLoops(dir, GetParam(), scene, {}, "nothing is drawn");
    std::vector<std::string> args;
    ASSERT_TRUE(ShotArgs(runs, "/canvas.png", args));
    std::string said;
    EXPECT_EQ(jbtest::RunPythonCode(R"(import sys
import numpy as np
from PIL import Image
W, H = 64, 16
want = np.zeros((H, W, 3), dtype=int)
for k in range(1, 13):
    # Column k: x 4 (k - 1) .. 4 k - 1, the bottom k rows.
    want[H - k:H, 4 * (k - 1):4 * k] = (255 * (k % 2), 255 * (k // 2 % 2), 255)
ok = True
for name, path in zip(('one-thread', 'two-thread'), sys.argv[1:]):
    got = np.asarray(Image.open(path).convert('RGB')).astype(int)
    wrong = (np.abs(got - want).max(axis=2) > 1).sum()
    if wrong:
        ok = False
        print('%s loop: %d of %d canvas pixels wrong' % (name, wrong, W * H))
sys.exit(0 if ok else 1)
)",
                                    args, &said),
              0)
        << said;
}

// A render-group prop following a parent the script drops while the last
// frame still draws it (data/two-thread/dropped-parent.lua): once the
// collector has taken the parent, the child's next update follows it no
// more. The two-thread loop's hand-over gives the last frame's counts back
// before it updates the render group, so the parent is gone by then in
// both loops; updated first, the child kept the parent's offset and colour
// for good. Both loops' frames show the child alone where the script put
// it (numpy).
TEST_P(HostTwoThread, AParentOnlyTheLastFrameHeldIsGoneBeforeTheRenderGroupUpdates) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    jbtest::TempDir dir;
    const TwoThreadScene scene{"dropped-parent.lua", {0}};
    const BothLoops runs = RunInBothLoops(dir, GetParam(), scene);
    std::vector<std::string> args;
    ASSERT_TRUE(ShotArgs(runs, "/moved.png", args));
    std::string said;
    EXPECT_EQ(jbtest::RunPythonCode(R"(import sys
import numpy as np
from PIL import Image
W, H = 64, 48
# World (x, y) on window column W / 2 + x, row H / 2 - y from the top: the
# child's 8 x 8 square about (-16, 8) in (1, 0.5, 0.25) on black.
want = np.zeros((H, W, 3), dtype=int)
want[H // 2 - 8 - 4:H // 2 - 8 + 4, W // 2 - 16 - 4:W // 2 - 16 + 4] = (255, 128, 64)
ok = True
for name, path in zip(('one-thread', 'two-thread'), sys.argv[1:]):
    got = np.asarray(Image.open(path).convert('RGB')).astype(int)
    wrong = (np.abs(got - want).max(axis=2) > 2).sum()
    if wrong:
        ok = False
        lit = np.argwhere(got.max(axis=2) > 0)
        where = '%s..%s' % (lit.min(axis=0).tolist(), lit.max(axis=0).tolist()) if len(lit) else 'nothing'
        print('%s loop: %d pixels wrong; lit rows, columns %s' % (name, wrong, where))
sys.exit(0 if ok else 1)
)",
                                    args, &said),
              0)
        << said;
}

// Decks and material batches edited while the frame draws: each step edits
// a sprite deck's rectangle, texture coordinates and material, and a prop's
// own material batch, right after the hand-over and holds the edit while
// the frame of that hand-over is drawn, then sets the step's state again.
// Both loops' frames are the picture the steps describe (numpy) and the
// same pixel for pixel.
TEST_P(HostTwoThread, DeckAndMaterialBatchEditsReachTheNextHandOverOnly) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    JBTEST_REQUIRE_PYTHON("PIL numpy");
    jbtest::TempDir dir;
    const TwoThreadScene scene{"deck-edit.lua", {3, 8, 21, 34, 45}};
    const BothLoops runs = RunInBothLoops(dir, GetParam(), scene);
    std::vector<std::string> args;
    ASSERT_TRUE(StepShotArgs(runs, scene.shots, args));
    std::string said;
    EXPECT_EQ(jbtest::RunPythonCode(R"(import sys
import numpy as np
from PIL import Image
W, H = 64, 32
def expected(k):
    # World (x, y) on window column W / 2 + x, row H / 2 - y from the top.
    img = np.zeros((H, W, 3), dtype=int)
    x = -28 + (k % 4) * 4
    img[H // 2 - 12:H // 2, W // 2 + x:W // 2 + x + 16] = (255, 0, 0) if k % 2 == 0 else (0, 255, 0)
    img[H // 2 + 2:H // 2 + 14, W // 2 + 14:W // 2 + 30] = (0, 255, 255) if k % 2 == 0 else (255, 255, 0)
    return img
ok = True
a = sys.argv[1:]
for i in range(0, len(a), 3):
    k = int(a[i])
    want = expected(k)
    frames = [np.asarray(Image.open(f).convert('RGB')).astype(int) for f in a[i + 1:i + 3]]
    for name, got in zip(('one-thread', 'two-thread'), frames):
        wrong = (np.abs(got - want).max(axis=2) > 2).sum()
        if wrong:
            ok = False
            print('step %d, %s loop: %d pixels wrong' % (k, name, wrong))
    apart = (np.abs(frames[0] - frames[1]).max(axis=2) > 0).sum()
    if apart:
        ok = False
        print('step %d: %d pixels differ between the loops' % (k, apart))
sys.exit(0 if ok else 1)
)",
                                    args, &said),
              0)
        << said;
}

INSTANTIATE_TEST_SUITE_P(Backends, HostTwoThread, testing::Values("", "--gfx gl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "gl" : "dx10");
                         });

}  // namespace
