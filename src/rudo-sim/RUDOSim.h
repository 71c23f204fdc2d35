// RUDOSim: the per-context simulation singleton.
//
// Sections: constants; the frame update and the step; pacing helpers;
// script and host services; the clock and the rendering side; fields.
//
// The host calls UpdateSimulation once per frame on the thread that runs
// Lua. It measures the real time that passed and, from the loop flags,
// decides how many fixed steps to run now; StepSimulation runs them:
//
//     test manager step -> EVENT_STEP -> input drain -> root action tree
//     -> node manager -> (collector slice between EVENT_PRE_GC/POST_GC)
//
// and, after the steps, the runtime's deferred releases. The collector never
// runs on its own: it is stopped at every step and again after every slice
// and forced collection (both would arm it), and advanced only by the
// per-step slices (and forced collections), so its cost is spread and capped.
// With the default GC step of 0 a slice is as large as the kilobytes
// allocated since the last one, which keeps the heap of a steady churn at a
// steady size; a GC step set by script is the slice's fixed size.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanStack.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOActionTree;
class RUDOEaseDriver;
struct lua_State;

class RUDOSim : public JBContextClass<RUDOSim, RUDOGlobalEventSource> {
public:
    // --- constants --------------------------------------------------------------------------
    enum : uint32_t {
        EVENT_FINALIZE = 0,
        EVENT_PAUSE = 1,
        EVENT_RESUME = 2,
        EVENT_STEP = 3,
        EVENT_STOP = 4,
        EVENT_PRE_GC = 5,
        EVENT_POST_GC = 6,
        EVENT_FOCUS_GET = 7,
        EVENT_FOCUS_LOST = 8,
    };
    enum : uint32_t {
        SIM_LOOP_FORCE_STEP = 1,
        SIM_LOOP_ALLOW_BOOST = 2,
        SIM_LOOP_ALLOW_SPIN = 4,
        SIM_LOOP_NO_DEFICIT = 8,
        SIM_LOOP_NO_SURPLUS = 16,
        SIM_LOOP_LONG_DELAY = 32,
        SIM_LOOP_RESET_CLOCK = 64,
        SIM_LOOP_ALLOW_SOAK = 128,
        LOOP_FLAGS_DEFAULT = SIM_LOOP_LONG_DELAY | SIM_LOOP_ALLOW_SPIN,
        LOOP_FLAGS_FIXED = SIM_LOOP_FORCE_STEP | SIM_LOOP_NO_DEFICIT | SIM_LOOP_NO_SURPLUS,
        LOOP_FLAGS_MULTISTEP = SIM_LOOP_ALLOW_SPIN | SIM_LOOP_NO_SURPLUS,
        LOOP_FLAGS_SOAK = SIM_LOOP_LONG_DELAY | SIM_LOOP_ALLOW_SOAK,
    };
    enum : int32_t { LOOP_RUNNING = 0, LOOP_PAUSED = 1, LOOP_RESET = 2 };
    static constexpr double DEFAULT_STEPS_PER_SECOND = 60.0;
    static constexpr double DEFAULT_BOOST_THRESHOLD = 3.0;
    static constexpr double DEFAULT_LONG_DELAY_THRESHOLD = 10.0;
    static constexpr double DEFAULT_CPU_BUDGET = 2.0;
    static constexpr uint32_t DEFAULT_STEP_MULTIPLIER = 1;
    static constexpr uint32_t FRAME_RATE_RING = 30;
    static constexpr uint32_t CLIPBOARD_CAPACITY = 8192;
    // The largest window side a script may ask for (the largest render
    // target the backends take), and the longest step smoothing window (a
    // minute of steps at the default rate).
    static constexpr uint32_t kMaxWindowSize = 16384;
    static constexpr uint32_t kMaxStepSmoothing = 3600;
    // Text input rectangle coordinates: any side's length fits an int.
    static constexpr int32_t kMaxTextInputCoord = (1 << 30) - 1;

    RUDO_LUA_SINGLETON_CLASS(RUDOSim)
    RUDOSim();
    ~RUDOSim() override;

    // Builds the two trees: the action manager under the root tree's root.
    void OnGlobalsInitialize() override;
    // Fires EVENT_FINALIZE and stops what still runs while Lua is reachable.
    void OnGlobalsFinalize() override;

    // --- the frame update and the step ----------------------------------------------------
    void UpdateSimulation();
    // Runs count steps of the given length; the wall time the call took.
    double StepSimulation(double step, uint32_t count);

    // --- pacing helpers ---------------------------------------------------------------------
    double MeasureFrameTime();
    double SmoothStep(double frameTime);
    // Sizes the smoothing window, every entry the current step, index 0.
    void SetStepSmoothing(uint32_t size);
    // One collector slice of the sizes the GC settings give (what a step
    // runs); the collector is stopped again after it.
    void RunCollectorSlice();
    // The size of the next slice: GC step, or when that is 0 (the default)
    // the kilobytes allocated since the last slice ended.
    uint32_t GetSliceSize();
    // Stops the collector (its steps and full collections re-arm it) and
    // notes the heap size the next default slice is measured from.
    void StopCollector();

    // --- script and host services -----------------------------------------------------------
    bool RequestStop();
    void SetFocus(bool gained);
    void PauseTimer();
    void ResumeTimer();
    // A different step length only; tells the step-changed callback.
    void SetStep(double step);
    // Installs the replacement of the Lua global "collectgarbage" once.
    void ReplaceCollectGarbage();

    // The top of the ease-driver pool when it holds one, else a new driver.
    // Nothing puts drivers back into the pool.
    RUDOEaseDriver* TakeEaseDriver();

    RUDOActionTree* GetActionMgr() const { return mActionMgr; }
    RUDOActionTree* GetRootTree() const { return mRootTree; }

    // --- the clock and the rendering side ---------------------------------------------------
    using Clock = double (*)();
    using Sleeper = void (*)(double seconds);
    using CollectorStep = void (*)(uint32_t size);  // one incremental step of the collector
    // Also restarts the frame measurement from the new clock's present time.
    void SetClock(Clock clock);
    void SetSleeper(Sleeper sleeper);
    void SetCollectorStep(CollectorStep step);
    double Now() const { return mClock(); }

    // --- readings of the rendering side ----------------------------------------------------
    static bool IsRenderAsync();
    // The render manager's last render and render-state hand-over durations.
    static double GetLastRenderDuration();
    static double GetLastSyncDuration();
    // Bytes of texture memory the graphics manager accounts for.
    static double GetTextureMemory();
    // What a game's memory comes to, in bytes: the script heap, the
    // textures, and the process's virtual and resident sizes when the
    // system tells them (`process`).
    struct MemoryUsage {
        double lua = 0, texture = 0, virtualBytes = 0, residentBytes = 0;
        bool process = false;
    };
    static MemoryUsage GetMemoryUsage();
    // Bytes in one of a unit named by its first letter: K or k 1024, M or m
    // 1048576; any other (or none) 1.
    static float MemoryUnitDivisor(const char* unit);
    // The size of the default frame buffer a window about to open will have.
    static void SetBufferSize(uint32_t width, uint32_t height);
    // Asks the host to open its window (a no-op until the host installs
    // mOpenWindow), the frame buffer sized first.
    void OpenWindow(const char* title, uint32_t width, uint32_t height);
    // Tells the host where text is being typed, the corners in either
    // order (a no-op until the host installs mTextInputRect).
    void SetTextInputRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // --- fields: loop state -------------------------------------------------------------------
    int32_t mLoopState = LOOP_RESET;
    double mStep = 1.0 / DEFAULT_STEPS_PER_SECOND;
    double mSimTime = 0;
    double mLoopTime = 0;
    double mLastFrameClock = 0;
    double mPauseClock = 0;
    uint32_t mStepCount = 0;
    float mAverageFrameRate = 0;
    float mFrameRates[FRAME_RATE_RING] = {};
    uint32_t mFrameRateIndex = 0;
    double mNodeTime = 0;
    double mActionTime = 0;
    double mLastNodeTime = 0;
    double mLastActionTime = 0;
    uint32_t mLoopFlags = LOOP_FLAGS_DEFAULT;
    double mBoostThreshold = DEFAULT_BOOST_THRESHOLD;
    double mLongDelayThreshold = DEFAULT_LONG_DELAY_THRESHOLD;
    double mCpuBudget = DEFAULT_CPU_BUDGET;
    uint32_t mStepMultiplier = DEFAULT_STEP_MULTIPLIER;
    double mTimerError = 0;
    double mLastUpdateDuration = 1.0 / DEFAULT_STEPS_PER_SECOND;
    uint8_t mRunning = 1;
    std::vector<double> mSmoothingWindow;
    uint32_t mSmoothingIndex = 0;

    // Collector control.
    int32_t mGCActive = 1;
    uint32_t mGCStep = 0;
    uint32_t mGCStepLimit = 0;
    uint32_t mGCExtra = 0;
    RUDOLuaOwnedRef mSavedCollectGarbage;
    int mGCMarkKB = -1;  // the heap's kilobytes when the last slice ended (-1: none yet)

    // Node counters of the previous frame update, and the frame number.
    uint32_t mLastNodeUpdates = 0;
    uint32_t mLastNodeSchedules = 0;
    uint32_t mFrameNumber = 0;

    RUDOActionTree* mActionMgr = nullptr;
    RUDOActionTree* mRootTree = nullptr;
    // Each pooled driver is retained by the pool.
    JBLeanStack<RUDOEaseDriver*, 64> mEaseDriverPool;

    // --- fields: host callbacks (empty until the host installs them) ------------------------
    void (*mEnterFullscreen)() = nullptr;
    void (*mExitFullscreen)() = nullptr;
    void (*mOpenWindow)(const char* title, int width, int height) = nullptr;
    void (*mRaiseWindow)() = nullptr;
    void (*mStepChanged)(double step, double previous) = nullptr;
    void (*mTextInputRect)(int xMin, int yMin, int xMax, int yMax) = nullptr;
    void (*mShowCursor)() = nullptr;
    void (*mHideCursor)() = nullptr;
    void (*mClipboardRead)(char* buffer, int size) = nullptr;
    void (*mClipboardWrite)(const char* text) = nullptr;
    void (*mRelativeMouse)(bool enabled) = nullptr;
    void (*mStartTextInput)() = nullptr;
    void (*mStopTextInput)() = nullptr;

private:
    static lua_State* CollectorState();

    Clock mClock;
    Sleeper mSleeper;
    CollectorStep mCollectorStep;
};
