// The simulation singleton as scripts see it: one table of its functions
// against a fake host that records its callbacks, pausing and the input
// base time, the replaced "collectgarbage", and userdata churn that the
// per-step collection keeps flat.
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// Exercises RUDOSim's Lua functions against fake host callbacks that append text to one shared
// log, with time taken from a clock the tests move by hand. Call runs a snippet and joins what it
// returns, while Calls drains the log, so a test can check both the answer and the requests made
// to the host. SetUp clears the log, resets the clock and installs the callbacks. Later tests run
// steps or frames to watch garbage collection, and the last one builds its own context to follow
// ease driver ownership through the pool.
std::vector<std::string> gCalls;
// Read by the simulation through the function given to SetClock. Nothing advances it but the
// tests, so elapsed times are exact.
double gClock = 100.0;

void Record(const std::string& call) { gCalls.push_back(call); }
// Empties the log as it reads it, so each call reports only what was recorded since the previous
// one, for example "show;hide".
std::string Calls() {
    std::string all;
    for (const std::string& c : gCalls) all += (all.empty() ? "" : ";") + c;
    gCalls.clear();
    return all;
}

// The fake host.
void EnterFullscreen() { Record("enterFullscreen"); }
void ExitFullscreen() { Record("exitFullscreen"); }
void OpenWindow(const char* title, int w, int h) {
    Record("openWindow " + std::string(title) + " " + std::to_string(w) + " " + std::to_string(h));
}
void RaiseWindow() { Record("raise"); }
// The %g format keeps six significant digits, so a step of 1/60 is logged as 0.0166667.
void StepChanged(double step, double previous) {
    char text[64];
    std::snprintf(text, sizeof text, "stepChanged %g %g", step, previous);
    Record(text);
}
// Logged in the order of arrival: the script's 100, 50, 10, 5 reaches the host as 10 5 100 50,
// with the two pairs swapped.
void TextRect(int a, int b, int c, int d) {
    Record("textRect " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
           std::to_string(d));
}
void ShowCursor() { Record("show"); }
void HideCursor() { Record("hide"); }
// The write is bounded by the size received, and that size is logged so the table can check the
// buffer the simulation offers.
void ClipRead(char* buffer, int size) {
    Record("clipboardRead " + std::to_string(size));
    std::snprintf(buffer, size, "clip text");
}
void ClipWrite(const char* text) { Record("clipboardWrite " + std::string(text)); }
void Relative(bool on) { Record(on ? "relative 1" : "relative 0"); }
void StartText() { Record("startText"); }
void StopText() { Record("stopText"); }

// Puts Lua listeners into the same log as the host callbacks, which makes their relative order
// visible. A non-string argument raises a Lua error.
int LuaRecord(lua_State* L) {
    Record(luaL_checkstring(L, 1));
    return 0;
}

// A node made by native code and handed to Lua, as engine getters do: its
// userdata starts out held by the runtime.
int MakeNode(lua_State* L) {
    RUDOLuaState state(L);
    RUDONode* node = new RUDONode;
    static_cast<RUDOLuaObject*>(node)->PushLuaUserdata(state);
    return 1;
}

// Counting with select("#") keeps nil results, so a returned nil joins as "nil" while returning
// nothing joins as an empty string. Numbers are cut to six significant digits, which lets 1/60 be
// compared as 0.0166667.
const char* kHelpers = R"(
function join(...)
    local t = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        t[#t + 1] = type(v) == "number" and string.format("%.6g", v) or tostring(v)
    end
    return table.concat(t, ",")
end
)";

class SimLuaTest : public RudoLuaTest {
protected:
    // The base fixture comes first because it supplies the Lua state used below. Classes are
    // registered before any snippet names them, and the helper script is loaded last.
    void SetUp() override {
        RudoLuaTest::SetUp();
        JBLog::Current()->SetTypeCheckLuaParams(true);
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        input = RUDOInputMgr::Affirm();
        sim = RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOAction, RUDOActionTree, RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOSim>();
        gCalls.clear();
        gClock = 100.0;
        sim->SetClock([] { return gClock; });
        sim->mEnterFullscreen = &EnterFullscreen;
        sim->mExitFullscreen = &ExitFullscreen;
        sim->mOpenWindow = &OpenWindow;
        sim->mRaiseWindow = &RaiseWindow;
        sim->mStepChanged = &StepChanged;
        sim->mTextInputRect = &TextRect;
        sim->mShowCursor = &ShowCursor;
        sim->mHideCursor = &HideCursor;
        sim->mClipboardRead = &ClipRead;
        sim->mClipboardWrite = &ClipWrite;
        sim->mRelativeMouse = &Relative;
        sim->mStartTextInput = &StartText;
        sim->mStopTextInput = &StopText;
        gfx = RUDOGfxMgr::Affirm();
        RUDORenderMgr* render = RUDORenderMgr::Affirm();
        // Fixed durations make the last two results of getPerformance predictable.
        render->mLastRenderDuration = 0.004;
        render->mLastSyncDuration = 0.002;
        lua_register(L, "record", &LuaRecord);
        lua_register(L, "makeNode", &MakeNode);
        ASSERT_EQ(Run(kHelpers), 0);
    }

    // Runs `code` as the body of a function and joins what it returns.
    std::string Call(const std::string& code) {
        // The wrapper turns bare statements into a function body, so snippets with and without a
        // return both work. As join always returns a string, anything else on the stack means the
        // chunk failed. A snippet must not end in a Lua line comment, which would swallow the
        // closing text appended here.
        std::string chunk = "return join((function() " + code + " end)())";
        Eval(chunk.c_str());
        std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<error>";
        lua_pop(L, 1);
        return result;
    }

    RUDOSim* sim = nullptr;
    RUDOInputMgr* input = nullptr;
    RUDOGfxMgr* gfx = nullptr;
};

}  // namespace

TEST_F(SimLuaTest, FunctionsAgainstAFakeHost) {
    // These listeners have to be in place before the table runs, since its stop and pause rows
    // expect their names in the log.
    ASSERT_EQ(Run("for _, e in ipairs({'PAUSE', 'RESUME', 'STOP', 'FOCUS_GET', 'FOCUS_LOST'}) do "
                  "RUDOSim.setListener(RUDOSim['EVENT_' .. e], function() record(e) end) end"),
              0);
    // Rows run in order on one simulation and share its state, so moving a row can change what
    // later ones see. The second resume logs nothing, for instance, because the first has already
    // ended the pause.
    struct Case {
        const char* code;
        const char* calls;   // the host callbacks and listeners, in order
        const char* result;  // what the code returns, joined
    };
    // Setting the step to 1/60 logs nothing as it is already the step, while setStep without an
    // argument goes back to it from 0.5. Thirty frames then last 30/60 = 0.5 seconds. Setting loop
    // flags adds bits and clearing removes them: 36 is 32 + 4, gains 1 and loses 4, and ends as
    // 33. A repeated stop reports STOP again, but a repeated pause reports nothing.
    const Case cases[] = {
        {"RUDOSim.enterFullscreenMode()", "enterFullscreen", ""},
        {"RUDOSim:exitFullscreenMode()", "exitFullscreen", ""},
        {"RUDOSim.openWindow('Demo', 640, 360)", "openWindow Demo 640 360", ""},
        {"RUDOSim.openWindow('Demo', 640)", "", ""},
        {"RUDOSim.raiseWindow()", "raise", ""},
        {"RUDOSim.setTextInputRect(100, 50, 10, 5)", "textRect 10 5 100 50", ""},
        {"RUDOSim.setTextInputRect()", "textRect 0 0 0 0", ""},
        {"RUDOSim.showCursor() RUDOSim.hideCursor()", "show;hide", ""},
        {"return RUDOSim.getClipboard()", "clipboardRead 8192", "clip text"},
        {"RUDOSim.setClipboard('copied')", "clipboardWrite copied", ""},
        {"RUDOSim.setClipboard()", "", ""},
        {"RUDOSim.setRelativeMouseMode() RUDOSim.setRelativeMouseMode(false)", "relative 1;relative 0", ""},
        {"RUDOSim.startTextInput() RUDOSim.stopTextInput()", "startText;stopText", ""},
        {"RUDOSim.setStep(1/60)", "", ""},
        {"RUDOSim.setStep(0.5) local s = RUDOSim.getStep() RUDOSim.setStep() return s",
         "stepChanged 0.5 0.0166667;stepChanged 0.0166667 0.5", "0.5"},
        {"return RUDOSim.framesToTime(30), RUDOSim.timeToFrames(0.5)", "", "0.5,30"},
        {"return RUDOSim.framesToTime()", "", ""},
        {"RUDOSim.clearLoopFlags() return RUDOSim.getLoopFlags()", "", "0"},
        {"RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_DEFAULT) RUDOSim.setLoopFlags() return RUDOSim.getLoopFlags()", "",
         "36"},
        {"RUDOSim.setLoopFlags(RUDOSim.SIM_LOOP_FORCE_STEP) RUDOSim.clearLoopFlags(RUDOSim.SIM_LOOP_ALLOW_SPIN) "
         "return RUDOSim.getLoopFlags()",
         "", "33"},
        {"return RUDOSim.LOOP_FLAGS_FIXED, RUDOSim.LOOP_FLAGS_MULTISTEP, RUDOSim.LOOP_FLAGS_SOAK, "
         "RUDOSim.DEFAULT_STEPS_PER_SECOND, RUDOSim.DEFAULT_CPU_BUDGET",
         "", "25,20,160,60,2"},
        {"return RUDOSim.getDeviceTime(), RUDOSim.getElapsedTime(), RUDOSim.getStepCount()", "", "100,0,0"},
        {"return RUDOSim.stop()", "STOP", "false"},
        {"return RUDOSim.stop()", "STOP", "false"},
        {"RUDOSim.pauseTimer() RUDOSim.pauseTimer()", "PAUSE", ""},
        {"RUDOSim.pauseTimer(false) RUDOSim.pauseTimer(false)", "RESUME", ""},
        {"RUDOSim.pauseTimer(false)", "", ""},
        {"return select('#', RUDOSim.getMemoryUsagePlain())", "", "2"},
        {"local m, k, x = RUDOSim.getMemoryUsage('Mega'), RUDOSim.getMemoryUsage('k'), RUDOSim.getMemoryUsage('x') "
         "-- read one after another: the resident size may move a little between them\n"
         "return math.abs(x._sys_rss / 1048576 - m._sys_rss) <= m._sys_rss * 0.05, "
         "math.abs(x._sys_rss / 1024 - k._sys_rss) <= k._sys_rss * 0.05, "
         "m.total == m.lua + m.texture, x._luagc_count > 0, x._sys_rss > 0, x._sys_vs >= x._sys_rss",
         "", "true,true,true,true,true,true"},
        {"return select(4, RUDOSim.getPerformance())", "", "0.0166667,0.004,0.002"},
        {"return select('#', RUDOSim.getPerformance()), select('#', RUDOSim.getNodeUpdateCount())", "", "6,2"},
        {"return RUDOSim.getActionMgr():getClassName(), RUDOSim.getActionMgr() == RUDOSim.getActionMgr()", "",
         "RUDOActionTree,true"},
        {"local f = function() end RUDOSim.setListener(RUDOSim.EVENT_STEP, f) "
         "return RUDOSim.getListener(3) == f, RUDOSim.getListener(RUDOSim, 3) == f, RUDOSim:getListener(3) == f",
         "", "true,true,true"},
        {"RUDOSim.setListener(3, nil) return RUDOSim.getListener(3)", "", "nil"},
    };
    for (const Case& c : cases) {
        // The snippet has to run before the log is drained. Draining on every row also keeps a
        // failed row from spilling into the next.
        EXPECT_EQ(Call(c.code), c.result) << c.code;
        EXPECT_EQ(Calls(), c.calls) << c.code;
    }
    // The window about to open sets the default frame buffer's size.
    EXPECT_EQ(gfx->GetDefaultFrameBuffer()->mBufferWidth, 640);
    EXPECT_EQ(gfx->GetDefaultFrameBuffer()->mBufferHeight, 360);

    // Settings without a getter.
    ASSERT_EQ(Run("RUDOSim.setCpuBudget(2.9) RUDOSim.setBoostThreshold() RUDOSim.setLongDelayThreshold(12) "
                  "RUDOSim.setGCStep(7) RUDOSim.setGCStepLimit(9) RUDOSim.addGCExtraStep(3) RUDOSim.addGCExtraStep(3) "
                  "RUDOSim.setGCActive() RUDOSim.setStepMultiplier(3) RUDOSim.setTimerError(0.1) "
                  "RUDOSim.setStepSmoothing(4) RUDOSim.setLuaAllocLogEnabled(true) "
                  "RUDOSim.setTraceback(function(e) return e end)"),
              0);
    // The fraction of 2.9 is dropped, not rounded.
    EXPECT_EQ(sim->mCpuBudget, 2.0);
    // Called without an argument, the setter stores 3.
    EXPECT_EQ(sim->mBoostThreshold, 3.0);
    EXPECT_EQ(sim->mLongDelayThreshold, 12.0);
    EXPECT_EQ(sim->mGCStep, 7u);
    EXPECT_EQ(sim->mGCStepLimit, 9u);
    // The extra step accumulates, 3 + 3 = 6, whereas setGCStep replaces its value.
    EXPECT_EQ(sim->mGCExtra, 6u);
    // A missing argument means off here, while setRelativeMouseMode without one means on.
    EXPECT_EQ(sim->mGCActive, 0);
    EXPECT_EQ(sim->mStepMultiplier, 3u);
    EXPECT_EQ(sim->mTimerError, 0.1);
    // The window is filled with the current step, so this relies on the table having put the step
    // back to 1/60.
    EXPECT_EQ(sim->mSmoothingWindow, std::vector<double>(4, 1.0 / 60.0));
    EXPECT_TRUE(runtime->IsAllocLogEnabled());
    EXPECT_FALSE(runtime->GetTracebackFunction().IsEmpty());
    EXPECT_EQ(sim->mRunning, 0);

    // Without callbacks the requests do nothing, and the clipboard returns nothing.
    sim->mClipboardRead = nullptr;
    sim->mOpenWindow = nullptr;
    // Counting the results tells returning nothing apart from returning nil.
    EXPECT_EQ(Call("return select('#', RUDOSim.getClipboard())"), "0");
    EXPECT_EQ(Call("RUDOSim.openWindow('x', 1, 2)"), "");
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(gfx->GetDefaultFrameBuffer()->mBufferWidth, 640) << "no buffer size without a window to open";
}

TEST_F(SimLuaTest, TypeMismatchIsLoggedAndNothingHappens) {
    BeginCapture();
    // The height is left out, so the third position is the one reported.
    Run("RUDOSim.openWindow('Demo', 640)");
    std::string log = EndCapture();
    EXPECT_NE(log.find("Param type mismatch at position 3"), std::string::npos) << log;
    EXPECT_EQ(Calls(), "");
}

TEST_F(SimLuaTest, PauseAndResumeShiftTheInputBaseTime) {
    double base = input->GetBaseTime();
    ASSERT_EQ(Run("RUDOSim.pauseTimer(true)"), 0);
    // Pausing at 100 and resuming at 103.5 moves the input base time by 3.5, so the pause does not
    // count as time passed for input.
    gClock += 3.5;
    ASSERT_EQ(Run("RUDOSim.pauseTimer(false)"), 0);
    EXPECT_DOUBLE_EQ(input->GetBaseTime(), base + 3.5);
    EXPECT_EQ(sim->mLoopState, RUDOSim::LOOP_RESET);
    // Resuming a running timer shifts nothing.
    gClock += 2;
    ASSERT_EQ(Run("RUDOSim.pauseTimer(false)"), 0);
    // The two seconds went by while the timer was running, so the shift stays 3.5 and does not
    // become 5.5.
    EXPECT_DOUBLE_EQ(input->GetBaseTime(), base + 3.5);
}

// The death test runs the statement in a child process, so the crash leaves the test program
// itself running.
TEST_F(SimLuaTest, CrashEndsTheProcessAtOnce) { EXPECT_DEATH(Run("RUDOSim.crash() print('after crash')"), ""); }

TEST_F(SimLuaTest, CollectGarbageIsReplacedAtTheFirstFrameUpdate) {
    Eval("return collectgarbage('count')");
    EXPECT_GT(lua_tonumber(L, -1), 0.0) << "the library's own before the first frame";
    lua_pop(L, 1);

    // The replacement is made by the first update and not by creating the simulation, which is why
    // the call above still reached the library's function.
    sim->UpdateSimulation();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("return collectgarbage('count')"), "");
    // The warning may still sit in the C output buffer, so it is flushed before the capture is
    // read.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "WARNING: 'collectgarbage' replaced by RUDOSim. Use RUDOSim's 'forceGC', 'setGCStep' and "
              "'setGCActive' instead.\n");
    // Once only: the saved function stays the library's.
    sim->UpdateSimulation();
    EXPECT_FALSE(sim->mSavedCollectGarbage.IsEmpty());
    // The replacement returns no value at all, not even nil.
    EXPECT_EQ(Call("return select('#', collectgarbage())"), "0");
}

TEST_F(SimLuaTest, UserdataChurnStaysFlat) {
    // Every step hands the script 50 fresh engine objects it drops at once.
    ASSERT_EQ(Run("RUDOSim.setListener(RUDOSim.EVENT_STEP, function() for i = 1, 50 do local n = makeNode() end end)"
                  " RUDOSim.setLoopFlags(RUDOSim.SIM_LOOP_FORCE_STEP) RUDOSim.setGCStep(64)"),
              0);
    // The fake clock moves by one 60th of a second before each update, so a frame has a full step
    // of time to spend.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            gClock += 1.0 / 60.0;
            sim->UpdateSimulation();
        }
    };
    // The first 100 frames, 5000 objects, bring the collector to its steady level, so start-up
    // growth does not count against the limits below.
    frames(100);
    uint64_t objects = runtime->GetLiveObjectCount();
    int kilobytes = lua_gc(L, LUA_GCCOUNT, 0);
    frames(400);
    // 400 frames of 50 objects make 20000, and the count may grow by fewer than 200, which is four
    // steps' worth.
    EXPECT_LT(runtime->GetLiveObjectCount(), objects + 200) << "20000 objects made meanwhile";
    EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), kilobytes + kilobytes / 4);

    // Without the per-step collection nothing is freed: the measure can tell.
    ASSERT_EQ(Run("RUDOSim.setGCActive(false)"), 0);
    uint64_t before = runtime->GetLiveObjectCount();
    frames(20);
    // Twenty frames make 1000 objects, and one step's 50 are allowed as slack, so at least 950
    // must remain.
    EXPECT_GE(runtime->GetLiveObjectCount(), before + 20 * 50 - 50);
}

TEST_F(SimLuaTest, GarbageMadeAfterAStepWaitsForTheNextSlice) {
    // The object is only in a weak table: collected, its entry goes.
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'})"), 0);
    // Two steps run first so that the simulation is already in charge of collecting when the
    // garbage is made.
    sim->StepSimulation(1.0 / 60.0, 1);
    sim->StepSimulation(1.0 / 60.0, 1);
    // Between steps (as the host renders): garbage enough for the collector
    // to finish several cycles if it ran on its own.
    ASSERT_EQ(Run("weak[1] = {} for i = 1, 200000 do junk = {i} end"), 0);
    EXPECT_EQ(Call("return weak[1] ~= nil"), "true") << "collected outside the slices";
    // The forced collection comes before weak[2] is filled, so that entry shows whether forcing
    // one sets the collector running on its own again. Entry 1 may already be gone by then, and
    // the loop below accepts that.
    ASSERT_EQ(Run("RUDOSim.forceGC(1) weak[2] = {} for i = 1, 200000 do junk = {i} end"), 0);
    EXPECT_EQ(Call("return weak[2] ~= nil"), "true") << "collected after a forced collection";
    // The slices do collect it.
    for (int i = 0; i < 20 && Call("return weak[1] ~= nil or weak[2] ~= nil") == "true"; ++i)
        sim->StepSimulation(1.0 / 60.0, 1);
    // The loop ends when both entries are gone or after 20 steps, so this is the check that fails
    // if the slices are too slow.
    EXPECT_EQ(Call("return weak[1] == nil and weak[2] == nil"), "true");
}

TEST_F(SimLuaTest, ChurnAtTheDefaultSlicesStaysFlat) {
    // 1000 tables a step, no collector settings touched (each kept a moment
    // in a global, so that the compiler cannot leave the allocation out).
    ASSERT_EQ(Run("RUDOSim.setListener(RUDOSim.EVENT_STEP, function() for i = 1, 1000 do junk = {i, i} end end)"),
              0);
    // Calls StepSimulation directly, so neither the clock nor the loop flags decide how many steps
    // run.
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) sim->StepSimulation(1.0 / 60.0, 1);
    };
    steps(300);
    // LUA_GCCOUNT answers in KiB. By now 300 steps have made 300000 tables, so this is a settled
    // level and not an empty heap.
    int early = lua_gc(L, LUA_GCCOUNT, 0);
    steps(900);
    int late = lua_gc(L, LUA_GCCOUNT, 0);
    // Growth is limited relative to the early level: 1000 KiB early would allow less than 1756 KiB
    // late.
    EXPECT_LT(late, early + early / 2 + 256) << "KiB after 300 steps: " << early << ", after 1200: " << late;
    // The fixed limit of 16 MiB also catches a heap that was already too large at the early
    // reading.
    EXPECT_LT(late, 16 * 1024) << "about 60 MiB of tables were made";
}

TEST_F(SimLuaTest, CpuBudgetIsClampedToWholeStepsOfAnUnsignedRange) {
    // Covers a fraction, negatives, NaN (0/0 in Lua) and values past 4294967295, the largest
    // 32-bit unsigned number. The limits have to be applied before any conversion, because
    // converting an out-of-range double to an unsigned integer is undefined in C++.
    const std::pair<const char*, double> cases[] = {
        {"2.9", 2.0}, {"-1", 0.0}, {"-1e300", 0.0}, {"0/0", 0.0}, {"1e300", 4294967295.0}, {"4294967296", 4294967295.0},
    };
    for (const auto& c : cases) {
        std::string code = std::string("RUDOSim.setCpuBudget(") + c.first + ")";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(sim->mCpuBudget, c.second) << c.first;
    }
}

// Does without the fixture because it deletes the context partway through and checks what
// survives. It therefore sets up the file system, the log hook and the managers by hand before the
// simulation.
TEST(SimEaseDriverPool, TakenFromThePoolOrNewAndReleasedWithTheSim) {
    jb_vfs_init();
    JBLog::InstallContextHook();
    JBContext* context = JBContextMgr::Create();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim* sim = RUDOSim::Affirm();

    // Nothing in the pool: each call makes a new driver, as Create does.
    RUDOEaseDriver* a = sim->TakeEaseDriver();
    RUDOEaseDriver* b = RUDOEaseDriver::Create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // A driver is handed out with a count of zero, so the caller has to retain it before a
    // matching release.
    EXPECT_EQ(a->GetRefCount(), 0);
    a->Retain();
    b->Retain();

    // A pooled driver (held by the pool) is handed out first, as new.
    RUDOEaseDriver* pooled = new RUDOEaseDriver;
    // This reference stands for the pool's own. Create later returns the same driver with a count
    // of zero, so the pool gives up its reference without destroying the driver.
    pooled->Retain();
    sim->mEaseDriverPool.Push(pooled);
    EXPECT_EQ(RUDOEaseDriver::Create(), pooled);
    EXPECT_EQ(pooled->GetRefCount(), 0);
    EXPECT_TRUE(sim->mEaseDriverPool.IsEmpty());

    a->Release();
    b->Release();

    // What the pool still holds goes with the simulation.
    pooled->Retain();  // ours
    pooled->Retain();  // the pool's
    sim->mEaseDriverPool.Push(pooled);
    // Deleting the context takes the simulation and its pool along, and the pool drops its one
    // reference: the count goes from 2 to 1. Our reference keeps the driver alive, so its count
    // can still be read.
    JBContextMgr::Delete(context);
    EXPECT_EQ(pooled->GetRefCount(), 1);
    pooled->Release();
}
