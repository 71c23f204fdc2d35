// The two loops' logic under a fake clock: the update and render passes are
// interleaved by a small scheduler that plays both threads in simulated
// time (sleeps, the 13 ms wait, the cost of each hook), so the hand-off,
// withdrawal, frame skipping and dropped steps can be checked exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kesp-host/KESPHostLoop.h"

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

class FakeSync : public KESPHandOffSync {
public:
    void Lock() override {}
    void Unlock() override {}
    void PostFrameReady() override { ++frameReady; }
    void WaitFrameReady() override {
        // The update thread posts right after it sets the pending flag.
        ASSERT_GT(frameReady, 0);
        --frameReady;
    }
    void PostHandOffDone() override {
        ++handOffDone;
        postedAt = *clock;
    }
    const double* clock = nullptr;
    double postedAt = 0.0;
    int frameReady = 0;
    int handOffDone = 0;
};

// Both threads in simulated milliseconds.
class LoopRig {
public:
    LoopRig() {
        sync.clock = &now;
        hooks.nowMs = [this] { return now; };
        hooks.isSimRunning = [this] { return running; };
        hooks.updateModules = [this] {
            stepTimes.push_back(now);
            now += stepCost(stepTimes.size());
        };
        hooks.pumpEvents = [this] { ++pumps; };
        hooks.syncRenderState = [this] {
            syncedStep = stepTimes.size();
            now += syncCost;
        };
        hooks.isRenderSkipped = [this] { return renderDisabled; };
        hooks.frameRate = [this] { return frameRate; };
        hooks.prepareFrame = [] {};
        hooks.render = [this] {
            drawnSteps.push_back(syncedStep);
            drawTimes.push_back(now);
            now += renderCost;
        };
        hooks.present = [] {};
    }

    // Runs both threads until both clocks pass `until` or both have ended.
    // Each thread has a clock of its own; the one whose next event comes
    // first runs its pass, which touches the shared state at its start.
    void RunUntil(double until) {
        if (!started) {
            updateTime = renderTime = now;
            loop.StartUpdate();
            loop.StartRender();
            started = true;
        }
        for (;;) {
            double updateAt = kNever;
            if (!updateEnded) {
                if (!updateWaiting) {
                    updateAt = updateTime;
                } else if (sync.handOffDone > 0) {
                    updateAt = std::max(offeredAt, sync.postedAt);
                } else {
                    updateAt = updateDeadline;
                }
            }
            double renderAt = renderEnded ? kNever : renderTime;
            double next = std::min(updateAt, renderAt);
            if (next >= until || next == kNever) return;
            if (updateAt <= renderAt) {
                now = updateAt;
                UpdateTurn();
                updateTime = now;
            } else {
                now = renderAt;
                RenderTurn();
            }
        }
    }

    void UpdateTurn() {
        if (updateWaiting) {
            if (sync.handOffDone > 0) {
                --sync.handOffDone;
            } else {
                ++withdrawals;
                withdrawnAfter.push_back(now - offeredAt);
            }
            loop.EndHandOff();
            updateWaiting = false;
            return;
        }
        KESPHostLoop::UpdateNext next = loop.UpdatePass();
        if (next == KESPHostLoop::UPDATE_STOPPED) {
            updateEnded = true;
        } else if (next == KESPHostLoop::UPDATE_SLEEP) {
            now += 1.0;
        } else {
            updateWaiting = true;
            offeredAt = now;
            updateDeadline = now + kKESPHandOffWaitMs;
        }
    }

    void RenderTurn() {
        int sleep = loop.RenderPass();
        maxSkipRun = std::max(maxSkipRun, loop.GetSkipRun());
        if (sleep == KESPHostLoop::RENDER_STOPPED) {
            renderEnded = true;
            return;
        }
        // A sleep of 0 ms is a yield, which takes a little time too; a
        // sleep may oversleep by a set amount.
        double slept = sleep > 0 ? sleep + renderOversleep : (sleep == 0 ? 0.05 : 0.01);
        renderTime = now + slept;
    }

    KESPHostLoopHooks hooks;
    FakeSync sync;
    KESPHostLoop loop{hooks, sync};

    double now = 1000.0;
    bool running = true;
    bool renderDisabled = false;
    double frameRate = 60.0;
    std::function<double(size_t)> stepCost = [](size_t) { return 0.5; };
    double syncCost = 0.2;
    double renderCost = 2.0;
    double renderOversleep = 0.0;

    std::vector<double> stepTimes, drawTimes, withdrawnAfter;
    std::vector<size_t> drawnSteps;
    size_t syncedStep = 0;
    int pumps = 0, withdrawals = 0, maxSkipRun = 0;

private:
    bool started = false;
    bool updateWaiting = false, updateEnded = false, renderEnded = false;
    double updateTime = 0.0, renderTime = 0.0, updateDeadline = 0.0, offeredAt = 0.0;
};

TEST(HostLoop, EveryStepIsHandedOverOnceAndDrawnOnce) {
    LoopRig rig;
    rig.RunUntil(1000.0 + 100 * kKESPUpdateStepMs + 1.0);
    ASSERT_GE(rig.stepTimes.size(), 100u);
    EXPECT_EQ(rig.loop.GetHandOffCount(), rig.stepTimes.size());
    EXPECT_EQ(rig.pumps, static_cast<int>(rig.stepTimes.size()));
    EXPECT_EQ(rig.withdrawals, 0);
    // Each hand-off drawn once: the drawn states are the steps in order.
    ASSERT_GE(rig.drawnSteps.size(), rig.stepTimes.size() - 1);
    for (size_t i = 0; i < rig.drawnSteps.size(); ++i) EXPECT_EQ(rig.drawnSteps[i], i + 1) << i;
    // Steps sit on the 16.666666 ms grid.
    for (size_t i = 1; i < rig.stepTimes.size(); ++i)
        EXPECT_NEAR(rig.stepTimes[i] - rig.stepTimes[i - 1], kKESPUpdateStepMs, 1.0) << i;
    EXPECT_EQ(rig.loop.GetSkipCount(), 0u);
}

TEST(HostLoop, StepStaysOnTheSinglePrecisionStep) {
    EXPECT_EQ(kKESPUpdateStepMs, 16.66666603088379);
    EXPECT_NE(kKESPUpdateStepMs, 1000.0 / 60.0);
}

TEST(HostLoop, StepNotTakenWithin13msIsWithdrawn) {
    LoopRig rig;
    // The render thread is busy drawing for 40 ms at a time.
    rig.renderCost = 40.0;
    rig.RunUntil(1000.0 + 60 * kKESPUpdateStepMs);
    ASSERT_GT(rig.withdrawals, 0);
    for (double after : rig.withdrawnAfter) EXPECT_DOUBLE_EQ(after, kKESPHandOffWaitMs);
    // The simulation goes on regardless: one step per pass, never held
    // longer than the wait.
    EXPECT_EQ(rig.loop.GetHandOffCount() + rig.withdrawals, rig.stepTimes.size());
    for (size_t i = 1; i < rig.stepTimes.size(); ++i)
        EXPECT_LE(rig.stepTimes[i] - rig.stepTimes[i - 1], 2 * kKESPUpdateStepMs + 1.0) << i;
}

TEST(HostLoop, AtMostSixteenFramesSkippedInARow) {
    LoopRig rig;
    // Every sleep of the render thread oversleeps by 50 ms: it is always far
    // behind its deadline.
    rig.renderOversleep = 50.0;
    rig.RunUntil(1000.0 + 3000.0);
    ASSERT_GT(rig.loop.GetSkipCount(), 16u);
    ASSERT_GT(rig.drawTimes.size(), 2u);
    // Runs of skips reach 16 and never more: the 17th late pass draws.
    EXPECT_EQ(rig.maxSkipRun, 16);
    EXPECT_LE(rig.loop.GetSkipCount(), 16 * rig.drawTimes.size());
}

TEST(HostLoop, LateRenderSkipsAndCatchesUpToThePeriodGrid) {
    LoopRig rig;
    // One very slow frame (100 ms), then normal ones.
    int frames = 0;
    rig.hooks.render = [&] {
        rig.drawnSteps.push_back(rig.syncedStep);
        rig.drawTimes.push_back(rig.now);
        ++frames;
    };
    bool slowDone = false;
    rig.hooks.present = [&] {
        if (frames == 10 && !slowDone) {
            slowDone = true;
            rig.now += 100.0;
        }
    };
    rig.RunUntil(1000.0 + 400.0);
    EXPECT_GE(rig.loop.GetSkipCount(), 1u);
    EXPECT_LE(rig.loop.GetSkipCount(), 2u);
    // After catching up, frames are drawn again one period apart.
    ASSERT_GT(rig.drawTimes.size(), 14u);
    double last = rig.drawTimes.back(), before = rig.drawTimes[rig.drawTimes.size() - 2];
    EXPECT_NEAR(last - before, 1000.0 / 60.0, 2.0);
}

TEST(HostLoop, MissedStepsAreDroppedNotRunBackToBack) {
    LoopRig rig;
    // Step 20 stalls the update thread for 70 ms (four whole steps).
    rig.stepCost = [](size_t n) { return n == 20 ? 70.0 : 0.5; };
    rig.RunUntil(1000.0 + 60 * kKESPUpdateStepMs + 1.0);
    const auto& t = rig.stepTimes;
    ASSERT_GT(t.size(), 30u);
    // The step after the stall runs late, once, for the last boundary it
    // missed; the ones before that boundary are dropped and the grid goes on.
    double start = t[0];
    auto slot = [&](double time) { return (time - start) / kKESPUpdateStepMs; };
    EXPECT_NEAR(t[20] - t[19], 70.0, 1.0);
    EXPECT_EQ(static_cast<int>(slot(t[20])), 23);
    EXPECT_NEAR(slot(t[21]), 24.0, 0.1);
    for (size_t i = 1; i < t.size(); ++i) {
        if (i == 20 || i == 21) continue;
        EXPECT_NEAR(t[i] - t[i - 1], kKESPUpdateStepMs, 1.0) << i;
    }
    // Three slots (20, 21, 22) were never stepped.
    EXPECT_NEAR(slot(t.back()), static_cast<double>(t.size() - 1 + 3), 0.1);  // within a 1 ms sleep
}

TEST(HostLoop, RenderDisabledDrawsNothingButHandsOff) {
    LoopRig rig;
    rig.renderDisabled = true;
    rig.RunUntil(1000.0 + 30 * kKESPUpdateStepMs);
    EXPECT_TRUE(rig.drawTimes.empty());
    EXPECT_GE(rig.loop.GetHandOffCount(), 20u);
    EXPECT_EQ(rig.loop.GetDrawnCount(), 0u);
}

TEST(HostLoop, FasterFrameRateDrawsEachHandOffAtMostOnce) {
    LoopRig rig;
    rig.frameRate = 240.0;
    rig.RunUntil(1000.0 + 50 * kKESPUpdateStepMs);
    // Between two steps the render thread has nothing new to draw.
    EXPECT_LE(rig.loop.GetDrawnCount(), rig.loop.GetHandOffCount());
    for (size_t i = 1; i < rig.drawnSteps.size(); ++i) EXPECT_GT(rig.drawnSteps[i], rig.drawnSteps[i - 1]) << i;
}

TEST(HostLoop, StopEndsTheUpdateThreadFirstThenTheRenderLoop) {
    LoopRig rig;
    rig.RunUntil(1000.0 + 10 * kKESPUpdateStepMs);
    size_t steps = rig.stepTimes.size();
    rig.running = false;
    EXPECT_TRUE(rig.loop.IsRunning());
    rig.RunUntil(1000.0 + 100 * kKESPUpdateStepMs);
    EXPECT_FALSE(rig.loop.IsRunning());
    EXPECT_EQ(rig.stepTimes.size(), steps);
    // The update thread's last post wakes a render thread waiting in a hand-off.
    EXPECT_GE(rig.sync.frameReady, 1);
    EXPECT_EQ(rig.loop.RenderPass(), KESPHostLoop::RENDER_STOPPED);
}

}  // namespace
