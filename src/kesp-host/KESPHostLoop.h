// The logic of the two main loops, apart from threads and clocks.
//
// The update thread steps the simulation on a fixed 16.666666 ms grid and
// offers each finished step to the render thread; the render thread takes
// it over (event pump and render-state capture) inside the hand-off and
// draws at the render manager's frame rate, skipping frames when it has
// fallen far behind. Each pass is a plain function that never blocks or
// sleeps itself: it says what the thread waits for next, so the same logic
// runs on real threads (KESPHostMainLoops.cpp) and, in tests, under a fake
// clock with fake hooks.
//
// The frame-pending flag is read and written only under the hand-off
// mutex; the running flag is atomic, since the render thread reads it
// without the mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// What the loops call: the host interface and the adapter in the program,
// fakes in tests. Every hook must be set.
struct KESPHostLoopHooks {
    std::function<double()> nowMs;          // a monotonic clock in milliseconds
    std::function<bool()> isSimRunning;     // the simulation's running state
    std::function<void()> updateModules;    // one simulation step and the per-step modules
    std::function<void()> pumpEvents;       // window events into input records
    std::function<void()> syncRenderState;  // the render-state hand-over
    std::function<bool()> isRenderSkipped;  // the render manager's render-disabled switch
    std::function<double()> frameRate;      // the render manager's frame rate
    std::function<void()> prepareFrame;     // the adapter before a frame
    std::function<void()> render;           // one frame drawn
    std::function<void()> present;          // the adapter after a frame
};

// The hand-off mutex and the two hand-off semaphores, as far as the passes
// touch them. The update thread's timed wait on hand-off-done is not here:
// it happens between two passes, in whatever drives the update thread.
class KESPHandOffSync {
public:
    virtual ~KESPHandOffSync() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void PostFrameReady() = 0;
    virtual void WaitFrameReady() = 0;
    virtual void PostHandOffDone() = 0;
};

// The update step: the single-precision 16.666666 widened to double.
constexpr double kKESPUpdateStepMs = static_cast<double>(16.666666f);
// The longest the update thread waits for the render thread to take a step.
constexpr uint32_t kKESPHandOffWaitMs = 13;
// Skips allowed between two drawn frames.
constexpr int kKESPMaxSkippedFrames = 16;

class KESPHostLoop {
public:
    // What the update thread does after a pass.
    enum UpdateNext {
        UPDATE_SLEEP,     // ahead of the step grid: sleep 1 ms, then pass again
        UPDATE_HAND_OFF,  // a step was offered: wait on hand-off-done (13 ms at most), then EndHandOff
        UPDATE_STOPPED,   // the simulation stopped: the thread ends
    };
    // What the render thread does after a pass: sleep that many milliseconds
    // (0 is a yield), pass again at once, or end.
    static constexpr int RENDER_NO_SLEEP = -1;
    static constexpr int RENDER_STOPPED = -2;

    KESPHostLoop(const KESPHostLoopHooks& hooks, KESPHandOffSync& sync) : mHooks(hooks), mSync(sync) {}

    // --- update thread ------------------------------------------------------------
    void StartUpdate();
    UpdateNext UpdatePass();
    // After the wait on hand-off-done: a step not taken over is withdrawn.
    void EndHandOff();

    // --- render thread -------------------------------------------------------------
    void StartRender();
    int RenderPass();

    bool IsRunning() const { return mRunning.load() != 0; }

    // Counts, for diagnostics and tests.
    uint64_t GetStepCount() const { return mSteps; }
    uint64_t GetHandOffCount() const { return mHandOffs; }
    uint64_t GetDrawnCount() const { return mDrawn; }
    uint64_t GetSkipCount() const { return mSkipped; }
    int GetSkipRun() const { return mSkipRun; }

private:
    const KESPHostLoopHooks& mHooks;
    KESPHandOffSync& mSync;

    std::atomic<int> mRunning{1};
    uint8_t mFramePending = 0;  // under the hand-off mutex

    // Update thread only.
    double mUpdateNext = 0.0;
    uint64_t mSteps = 0;

    // Render thread only.
    double mRenderNext = 0.0;
    int mSkipRun = 0;
    bool mFrameAvailable = false;
    uint64_t mHandOffs = 0;
    uint64_t mDrawn = 0;
    uint64_t mSkipped = 0;
};
