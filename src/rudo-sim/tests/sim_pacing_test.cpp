// Frame pacing with an injected clock: one table of frame-time cases
// (first frame, spin, long delay, boost, budget, snapping, smoothing, soak),
// then the frame-rate ring, pausing, the collector slices and the node
// counters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "SimTestSupport.h"

namespace {

// A step that binary fractions of it hit exactly, so the table's whole-step
// boundaries are not blurred by rounding.
constexpr double kStep = 1.0 / 64.0;

double gNow = 0;       // the injected device clock
double gStepCost = 0;  // wall time each step takes, in seconds
int gSleeps = 0;
std::vector<uint32_t> gSlices;

double FakeClock() { return gNow; }
void FakeSleep(double seconds) {
    ++gSleeps;
    gNow += seconds;
}
void FakeCollector(uint32_t size) { gSlices.push_back(size); }

// Charges the fake clock with the cost of a step: it sits in the root tree,
// which every step updates.
class CostAction : public RUDOAction {
public:
    CostAction() {
        JB_RTTI_INIT(RUDOAction);
        SetAutoStop(false);
    }
    void OnUpdate(double) override { gNow += gStepCost; }
};

class SimPacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        jb_vfs_init();
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        gNow = 1000.0;
        gStepCost = 0;
        gSleeps = 0;
        gSlices.clear();
        sim = RUDOSim::Affirm();
        sim->mStep = kStep;
        sim->SetClock(&FakeClock);
        sim->SetSleeper(&FakeSleep);
        sim->SetCollectorStep(&FakeCollector);
        cost = new CostAction;
        cost->Retain();
        cost->Start(sim->GetRootTree()->GetDefaultParent(), false);
    }
    void TearDown() override {
        cost->Stop();
        cost->Release();
        JBContextMgr::Delete(context);
    }

    // One frame update after `steps` step lengths of real time.
    void Frame(double steps) {
        gNow += steps * kStep;
        sim->UpdateSimulation();
    }
    double Pending() const { return (sim->mLoopTime - sim->mSimTime) / kStep; }

    JBContext* context = nullptr;
    RUDOSim* sim = nullptr;
    CostAction* cost = nullptr;
};

}  // namespace

TEST_F(SimPacingTest, FrameTimeCases) {
    struct Case {
        const char* name;
        uint32_t flags;
        double frameSteps;  // real time of the frame after the first, in steps
        double stepCost;    // wall time of each step, in steps
        uint32_t steps;     // steps the frame runs
        double pending;     // loop time - sim time after it, in steps
    };
    const uint32_t kDefault = RUDOSim::LOOP_FLAGS_DEFAULT;
    const Case cases[] = {
        {"a frame shorter than a step runs nothing", kDefault, 0.5, 0, 0, 0.5},
        {"2.5 steps: one batch and one spin batch", kDefault, 2.5, 0, 2, 0.5},
        {"without spin only the single batch runs", RUDOSim::SIM_LOOP_LONG_DELAY, 2.5, 0, 1, 1.5},
        {"11 steps with a long delay: one step, the rest forgotten", kDefault, 11, 0, 1, 0},
        {"11 steps without the long-delay flag catch up", RUDOSim::SIM_LOOP_ALLOW_SPIN, 11, 0, 11, 0},
        {"boost at 4 steps runs nothing", kDefault | RUDOSim::SIM_LOOP_ALLOW_BOOST, 4, 0, 0, 4},
        {"boost with no deficit drops the gap", kDefault | RUDOSim::SIM_LOOP_ALLOW_BOOST | RUDOSim::SIM_LOOP_NO_DEFICIT,
         4, 0, 0, 0},
        {"boost at 3 steps is not over the threshold", kDefault | RUDOSim::SIM_LOOP_ALLOW_BOOST, 3, 0, 3, 0},
        {"the budget stops the spin", kDefault, 5, 1.5, 2, 3},
        {"a step costing the whole budget ends the frame", kDefault, 5, 2, 1, 4},
        {"force step runs with nothing pending", RUDOSim::SIM_LOOP_FORCE_STEP, 0.25, 0, 1, -0.75},
        {"fixed: no surplus keeps loop time up with sim time", RUDOSim::LOOP_FLAGS_FIXED, 0.25, 0, 1, 0},
        {"fixed: no deficit drops a whole pending step", RUDOSim::LOOP_FLAGS_FIXED, 3, 0, 1, 0},
        {"multistep spins and has no surplus", RUDOSim::LOOP_FLAGS_MULTISTEP, 3.5, 0, 3, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sim->mLoopFlags = c.flags;
        Frame(1);  // the first frame: resynchronise and the zero-length step
        ASSERT_EQ(sim->mStepCount, c.flags & RUDOSim::SIM_LOOP_FORCE_STEP ? 2u : 1u);
        uint32_t before = sim->mStepCount;
        double simBefore = sim->mSimTime;
        double pendingBefore = Pending();
        bool surplus = (c.flags & RUDOSim::SIM_LOOP_FORCE_STEP) && !(c.flags & RUDOSim::SIM_LOOP_NO_SURPLUS);
        ASSERT_NEAR(pendingBefore, surplus ? -1.0 : 0.0, 1e-9);

        gStepCost = c.stepCost * kStep;
        Frame(c.frameSteps);
        EXPECT_EQ(sim->mStepCount - before, c.steps);
        EXPECT_NEAR((sim->mSimTime - simBefore) / kStep, c.steps, 1e-9);
        if (surplus) {
            EXPECT_NEAR(Pending(), pendingBefore + c.frameSteps - c.steps, 1e-9);
        } else {
            EXPECT_NEAR(Pending(), c.pending, 1e-9);
        }
    }
}

TEST_F(SimPacingTest, FirstFrameRunsOneZeroLengthStep) {
    Frame(5);
    EXPECT_EQ(sim->mStepCount, 1u);
    EXPECT_EQ(sim->mSimTime, 0.0);
    EXPECT_EQ(sim->mLoopTime, 0.0);
    EXPECT_EQ(sim->mLoopState, RUDOSim::LOOP_RUNNING);

    // The reset flag resynchronises once and clears itself.
    Frame(0.5);
    sim->mLoopFlags |= RUDOSim::SIM_LOOP_RESET_CLOCK;
    Frame(0.75);
    EXPECT_EQ(sim->mStepCount, 2u) << "one more zero-length step";
    EXPECT_EQ(sim->mLoopTime, sim->mSimTime);
    EXPECT_EQ(sim->mLoopFlags & RUDOSim::SIM_LOOP_RESET_CLOCK, 0u);
}

TEST_F(SimPacingTest, SnappingToWholeSteps) {
    Frame(1);
    sim->mLoopFlags = 0;  // loop time then grows by exactly the (snapped) frame time
    sim->mTimerError = 0.1;
    const double cases[][2] = {{1.95, 2}, {2.05, 2}, {1.5, 1.5}, {0.05, 0}, {0.93, 1}};
    for (const auto& c : cases) {
        double before = sim->mLoopTime;
        Frame(c[0]);
        EXPECT_NEAR((sim->mLoopTime - before) / kStep, c[1], 1e-9) << c[0];
    }
    sim->mTimerError = 0;
    double before = sim->mLoopTime;
    Frame(1.95);
    EXPECT_NEAR((sim->mLoopTime - before) / kStep, 1.95, 1e-9) << "snapping off";
}

TEST_F(SimPacingTest, SmoothingWindowAveragesFrameTimes) {
    Frame(1);
    sim->mLoopFlags = 0;
    sim->SetStepSmoothing(4);
    const double expected[] = {1.25, 1.5, 1.75, 2};
    for (double e : expected) {
        double before = sim->mLoopTime;
        Frame(2);
        EXPECT_NEAR((sim->mLoopTime - before) / kStep, e, 1e-9);
    }

    // With the long-delay flag a long frame stays out of the average.
    sim->SetStepSmoothing(4);
    sim->mLoopFlags = RUDOSim::SIM_LOOP_LONG_DELAY;
    EXPECT_NEAR(sim->SmoothStep(20 * kStep) / kStep, 1.0, 1e-9);
    sim->mLoopFlags = 0;
    sim->SetStepSmoothing(4);
    EXPECT_NEAR(sim->SmoothStep(20 * kStep) / kStep, 23.0 / 4, 1e-9);

    // Every entry long: the frame time itself.
    sim->mLoopFlags = RUDOSim::SIM_LOOP_LONG_DELAY;
    sim->SetStepSmoothing(1);
    EXPECT_NEAR(sim->SmoothStep(20 * kStep) / kStep, 20.0, 1e-9);
}

TEST_F(SimPacingTest, FrameRateRingCountsUnfilledEntriesAsZero) {
    // Ten frames at 60 per second read 20.
    for (int i = 0; i < 10; ++i) {
        gNow += 1.0 / 60.0;
        sim->UpdateSimulation();
    }
    EXPECT_NEAR(sim->mAverageFrameRate, 20.0f, 1e-3f);
    for (int i = 0; i < 30; ++i) Frame(1);
    EXPECT_NEAR(sim->mAverageFrameRate, 64.0f, 1e-3f);
    // A frame of no time leaves the ring alone.
    sim->UpdateSimulation();
    EXPECT_NEAR(sim->mAverageFrameRate, 64.0f, 1e-3f);
    EXPECT_EQ(sim->mFrameRateIndex, 10u);
}

TEST_F(SimPacingTest, SoakSleepsAwayTheRestOfTheBudget) {
    Frame(1);
    sim->mLoopFlags = RUDOSim::LOOP_FLAGS_SOAK;
    gSleeps = 0;
    Frame(1);
    // budget 2 steps, one step taken by nothing, so about one step of 1 ms
    // sleeps, stopping 2 ms short.
    EXPECT_EQ(gSleeps, static_cast<int>(std::ceil((kStep - 0.002) / 0.001 - 1e-9)));
    EXPECT_EQ(sim->mStepCount, 2u);
}

TEST_F(SimPacingTest, PausedFramesMeasureButNeverStep) {
    Frame(1);
    sim->PauseTimer();
    EXPECT_EQ(sim->mLoopState, RUDOSim::LOOP_PAUSED);
    uint32_t before = sim->mStepCount;
    float rate = sim->mAverageFrameRate;
    for (int i = 0; i < 5; ++i) Frame(3);
    EXPECT_EQ(sim->mStepCount, before);
    EXPECT_GT(sim->mAverageFrameRate, rate);
    double pausedAt = sim->mPauseClock;
    EXPECT_EQ(pausedAt, 1000.0 + 1 * kStep);
    sim->PauseTimer();  // already paused: the pause clock stays
    EXPECT_EQ(sim->mPauseClock, pausedAt);

    sim->ResumeTimer();
    EXPECT_EQ(sim->mLoopState, RUDOSim::LOOP_RESET);
    Frame(0.5);
    EXPECT_EQ(sim->mStepCount, before + 1) << "the paused span is never stepped: one zero-length step";
    EXPECT_EQ(sim->mLoopTime, sim->mSimTime);
}

TEST_F(SimPacingTest, CollectorSlices) {
    struct Case {
        uint32_t step, limit, extra;
        std::vector<uint32_t> slices;  // of one step
        uint32_t extraLeft;
    };
    const Case cases[] = {
        {10, 4, 5, {4}, 5},     // limit below the step: no room for the extra
        {2, 6, 10, {2, 4}, 6},  // the room of the limit takes part of the extra
        {2, 6, 3, {2, 3}, 0},   // all of a small extra
        {2, 0, 10, {12}, 0},    // no limit: step and extra at once
        {2, 2, 10, {2}, 10},    // no room
        {0, 0, 0, {0}, 0},
    };
    for (const Case& c : cases) {
        sim->mGCStep = c.step;
        sim->mGCStepLimit = c.limit;
        sim->mGCExtra = c.extra;
        gSlices.clear();
        sim->StepSimulation(kStep, 1);
        EXPECT_EQ(gSlices, c.slices) << c.step << " " << c.limit << " " << c.extra;
        EXPECT_EQ(sim->mGCExtra, c.extraLeft);
    }
    sim->mGCActive = 0;
    gSlices.clear();
    sim->StepSimulation(kStep, 3);
    EXPECT_TRUE(gSlices.empty()) << "no slices while collection is off";
    // Count 0 runs no step.
    uint32_t count = sim->mStepCount;
    sim->StepSimulation(kStep, 0);
    EXPECT_EQ(sim->mStepCount, count);
}

TEST_F(SimPacingTest, NodeCountersAreThoseOfTheLastFrame) {
    Frame(1);
    SimTestNode* a = new SimTestNode("a");
    a->Retain();
    SimTestNode* b = new SimTestNode("b");
    b->Retain();
    b->SetNodeLink(a);
    a->ScheduleUpdate();
    Frame(1);
    EXPECT_EQ(sim->mLastNodeUpdates, 2u);
    EXPECT_GE(sim->mLastNodeSchedules, 2u);
    EXPECT_EQ(RUDONode::sUpdateCount, 0u);
    Frame(1);
    EXPECT_EQ(sim->mLastNodeUpdates, 0u);
    EXPECT_EQ(sim->mLastNodeSchedules, 0u);
    b->Release();
    a->Release();
}
