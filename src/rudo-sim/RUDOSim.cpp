// The simulation singleton: life cycle, the frame update with its pacing,
// the step, and the services the host and scripts call.
//
// Sections: life cycle; the step; frame measurement and smoothing; the
// frame update; services.
#include "rudo-sim/RUDOSim.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <thread>

#include "jb-util/JBDeviceTime.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/RUDOErrorRepeats.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/debug/RUDOTestMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSetupWatch.h"
#include "rudo-task/RUDOTask.h"

namespace {

// The runtime's collector, advanced by one incremental step of `size`.
void StepCollector(uint32_t size) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    lua_State* L = runtime ? runtime->GetMainState().GetLuaState() : nullptr;
    if (L) lua_gc(L, LUA_GCSTEP, static_cast<int>(size));
}

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The replacement of "collectgarbage": collection belongs to the step.
int CollectGarbageWarning(lua_State*) {
    jb_printf(
        "WARNING: 'collectgarbage' replaced by RUDOSim. Use RUDOSim's 'forceGC', 'setGCStep' and 'setGCActive' "
        "instead.\n");
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

RUDOSim::RUDOSim() : mClock(&JBDeviceTime::GetTimeInSeconds), mSleeper(&SleepSeconds), mCollectorStep(&StepCollector) {
    JB_RTTI_INIT(RUDOGlobalEventSource);
    mLastFrameClock = mClock();
}

void RUDOSim::OnGlobalsInitialize() {
    // Held from Lua, so that actions running with no script reference keep
    // their userdata, and with it their listeners: the chain of holds runs
    // from this singleton through the trees to every attached action. The
    // native reference keeps the pointers good after the runtime has closed
    // and dropped every Lua hold.
    mActionMgr = new RUDOActionTree;
    mActionMgr->Retain();
    LuaRetain(mActionMgr);
    mRootTree = new RUDOActionTree;
    mRootTree->Retain();
    LuaRetain(mRootTree);
    mActionMgr->Start(mRootTree->GetDefaultParent(), false);
}

void RUDOSim::OnGlobalsFinalize() {
    InvokeListener(EVENT_FINALIZE);
    // Everything still running stops while the context can still reach Lua.
    if (mActionMgr) mActionMgr->Stop();
    if (mRootTree) {
        if (RUDOAction* root = mRootTree->mRoot) root->Stop();
    }
}

RUDOSim::~RUDOSim() {
    if (mActionMgr) mActionMgr->Release();
    if (mRootTree) mRootTree->Release();
    while (!mEaseDriverPool.IsEmpty()) mEaseDriverPool.Pop()->Release();
    mSavedCollectGarbage.Clear();
}

void RUDOSim::SetClock(Clock clock) {
    mClock = clock ? clock : &JBDeviceTime::GetTimeInSeconds;
    mLastFrameClock = mClock();
}

void RUDOSim::SetSleeper(Sleeper sleeper) { mSleeper = sleeper ? sleeper : &SleepSeconds; }

void RUDOSim::SetCollectorStep(CollectorStep step) { mCollectorStep = step ? step : &StepCollector; }

lua_State* RUDOSim::CollectorState() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    return runtime ? runtime->GetMainState().GetLuaState() : nullptr;
}

RUDOEaseDriver* RUDOSim::TakeEaseDriver() {
    if (mEaseDriverPool.IsEmpty()) return new RUDOEaseDriver;
    RUDOEaseDriver* driver = mEaseDriverPool.Pop();
    // Handed out as a new driver would be: the pool's hold is given up
    // without letting the driver go.
    driver->refCount.fetch_sub(1, std::memory_order_acq_rel);
    return driver;
}

// ---------------------------------------------------------------------------
// The step

uint32_t RUDOSim::GetSliceSize() {
    if (mGCStep != 0) return mGCStep;
    // By default a slice pays for what was allocated since the last one, as
    // the collector's own pacing would: the heap of a script that makes
    // garbage at a steady rate then stays at a steady size.
    // The first slice has nothing to measure from.
    lua_State* L = CollectorState();
    if (!L || mGCMarkKB < 0) return 0;
    int now = lua_gc(L, LUA_GCCOUNT, 0);
    return now > mGCMarkKB ? static_cast<uint32_t>(now - mGCMarkKB) : 0u;
}

void RUDOSim::RunCollectorSlice() {
    uint32_t size = GetSliceSize();
    if (mGCStepLimit == 0) {
        mCollectorStep(size + mGCExtra);
        mGCExtra = 0;
    } else {
        mCollectorStep(mGCStepLimit < size ? mGCStepLimit : size);
        // The rest of the extra waits for later steps.
        int32_t room = static_cast<int32_t>(mGCStepLimit - size);
        if (mGCExtra != 0 && room > 0) {
            uint32_t extra = static_cast<uint32_t>(room) < mGCExtra ? static_cast<uint32_t>(room) : mGCExtra;
            mCollectorStep(extra);
            mGCExtra -= extra;
        }
    }
    StopCollector();
}

void RUDOSim::StopCollector() {
    // The collector's step arms its automatic collection again: stopped at
    // once, it waits for the next slice.
    lua_State* L = CollectorState();
    if (!L) return;
    lua_gc(L, LUA_GCSTOP, 0);
    mGCMarkKB = lua_gc(L, LUA_GCCOUNT, 0);
}

double RUDOSim::StepSimulation(double step, uint32_t count) {
    double start = mClock();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    RUDOScopedLuaState state;
    if (runtime) runtime->GetScopedState(state);
    lua_State* L = runtime ? state.GetLuaState() : nullptr;

    for (uint32_t i = 0; i < count; ++i) {
        // Stopped at every step, so automatic collection never runs.
        if (L) lua_gc(L, LUA_GCSTOP, 0);
        if (RUDOTestMgr* tests = RUDOTestMgr::Get()) tests->Step();
        InvokeListener(EVENT_STEP);

        double a = mClock();
        if (RUDOInputMgr* input = RUDOInputMgr::Get()) input->Update(step);
        if (mRootTree) mRootTree->Update(step);
        mActionTime += mClock() - a;

        double b = mClock();
        if (RUDONodeMgr* nodes = RUDONodeMgr::Get()) nodes->Update();
        mNodeTime += mClock() - b;

        mSimTime += step;
        ++mStepCount;
        if (RUDOErrorRepeats* repeats = RUDOErrorRepeats::Get()) repeats->NoteStep(mSimTime);
        if (RUDOSetupWatch* watch = RUDOSetupWatch::Get()) watch->Step();

        if (mGCActive) {
            InvokeListener(EVENT_PRE_GC);
            // Objects kept only by the holds of the step become collectable.
            if (RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive()) rt->DropUserDataHolds();
            RunCollectorSlice();
            InvokeListener(EVENT_POST_GC);
        }
    }
    if (RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive()) rt->DrainDeferredReleases(-1);
    return mClock() - start;
}

// ---------------------------------------------------------------------------
// Frame measurement and smoothing

double RUDOSim::MeasureFrameTime() {
    double now = mClock();
    double dt = now - mLastFrameClock;
    mLastFrameClock = now;
    if (dt > 0) {
        mFrameRates[mFrameRateIndex] = static_cast<float>(1.0 / dt);
        mFrameRateIndex = (mFrameRateIndex + 1) % FRAME_RATE_RING;
        float sum = 0;
        for (float rate : mFrameRates) sum += rate;
        mAverageFrameRate = sum / 30.0f;
    }
    return dt;
}

double RUDOSim::SmoothStep(double dt) {
    if (mSmoothingWindow.empty()) return dt;
    mSmoothingWindow[mSmoothingIndex] = dt;
    mSmoothingIndex = (mSmoothingIndex + 1) % static_cast<uint32_t>(mSmoothingWindow.size());
    bool skipLong = (mLoopFlags & SIM_LOOP_LONG_DELAY) != 0;
    double limit = mLongDelayThreshold * mStep;
    double sum = 0;
    uint32_t count = 0;
    for (double entry : mSmoothingWindow) {
        if (skipLong && !(entry < limit)) continue;
        sum += entry;
        ++count;
    }
    return count ? sum / count : dt;
}

void RUDOSim::SetStepSmoothing(uint32_t size) {
    mSmoothingWindow.assign(size, mStep);
    mSmoothingIndex = 0;
}

// ---------------------------------------------------------------------------
// The frame update

void RUDOSim::ReplaceCollectGarbage() {
    if (!mSavedCollectGarbage.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    lua_getfield(L, LUA_GLOBALSINDEX, "collectgarbage");
    // Kept alive by this singleton; the engine never calls it.
    mSavedCollectGarbage.SetRef(this, state, -1);
    lua_pushcfunction(L, &CollectGarbageWarning);
    lua_setfield(L, LUA_GLOBALSINDEX, "collectgarbage");
}

void RUDOSim::UpdateSimulation() {
    ReplaceCollectGarbage();

    double t0 = mClock();
    double dt = MeasureFrameTime();

    mLastActionTime = mActionTime;
    mLastNodeTime = mNodeTime;
    mActionTime = 0;
    mNodeTime = 0;

    // In asynchronous mode the render-state hand-over publishes them.
    if (!IsRenderAsync()) RUDOMainThreadTaskSubscriber::Drain();

    if (mTimerError != 0) {
        double q = dt / mStep;
        double f = std::floor(q);
        double r = q - f;
        if (mTimerError >= r) {
            dt = mStep * f;
        } else if (r >= 1.0 - mTimerError) {
            dt = mStep * (f + 1.0);
        }
    }

    dt = SmoothStep(dt);
    mLoopTime += dt;

    if (mLoopState == LOOP_PAUSED) return;

    if (mLoopFlags & SIM_LOOP_RESET_CLOCK) {
        mLoopState = LOOP_RESET;
        mLoopFlags &= ~static_cast<uint32_t>(SIM_LOOP_RESET_CLOCK);
    }

    double budget = mCpuBudget * mStep;

    if (mLoopState == LOOP_RESET) {
        mLoopTime = mSimTime;
        mLoopState = LOOP_RUNNING;
        budget -= StepSimulation(0.0, 1);
    }

    double gap = mLoopTime - mSimTime;

    if ((mLoopFlags & SIM_LOOP_LONG_DELAY) && gap > mStep * mLongDelayThreshold) {
        budget -= StepSimulation(mStep, 1);
        mLoopTime = mSimTime;
        gap = 0;
    }

    // A boost gap runs nothing more this frame: no catching up in a burst.
    bool boosted = (mLoopFlags & SIM_LOOP_ALLOW_BOOST) && gap > mBoostThreshold * mStep;
    if (!boosted) {
        if ((mLoopFlags & SIM_LOOP_FORCE_STEP) || (gap >= mStep && budget > 0)) {
            budget -= StepSimulation(mStep, mStepMultiplier);
            gap -= mStepMultiplier * mStep;
        }
        if (mLoopFlags & SIM_LOOP_ALLOW_SPIN) {
            while (gap >= mStep && budget > 0) {
                budget -= StepSimulation(mStep, mStepMultiplier);
                gap -= mStepMultiplier * mStep;
            }
        }
        if (mLoopFlags & SIM_LOOP_ALLOW_SOAK) {
            double s = mClock();
            while ((budget - mStep) - (mClock() - s) > 0.002) mSleeper(0.001);
        }
    }

    if ((mLoopFlags & SIM_LOOP_NO_DEFICIT) && mLoopTime - mSimTime >= mStep) mLoopTime = mSimTime;
    if ((mLoopFlags & SIM_LOOP_NO_SURPLUS) && mSimTime > mLoopTime) mLoopTime = mSimTime;

    mLastUpdateDuration = mClock() - t0;

    mLastNodeUpdates = RUDONode::sUpdateCount;
    mLastNodeSchedules = RUDONode::sScheduleCount;
    RUDONode::sUpdateCount = 0;
    RUDONode::sScheduleCount = 0;
    ++mFrameNumber;
}

// ---------------------------------------------------------------------------
// Services

bool RUDOSim::RequestStop() {
    mRunning = 0;
    InvokeListener(EVENT_STOP);
    return true;
}

void RUDOSim::SetFocus(bool gained) { InvokeListener(gained ? EVENT_FOCUS_GET : EVENT_FOCUS_LOST); }

void RUDOSim::PauseTimer() {
    if (mLoopState == LOOP_PAUSED) return;
    InvokeListener(EVENT_PAUSE);
    mLoopState = LOOP_PAUSED;
    mPauseClock = mClock();
}

void RUDOSim::ResumeTimer() {
    if (mLoopState != LOOP_PAUSED) return;
    // The paused span is never stepped, and input queued meanwhile is stale.
    if (RUDOInputMgr* input = RUDOInputMgr::Get()) input->ResumeAfterPause(mClock() - mPauseClock);
    InvokeListener(EVENT_RESUME);
    mLoopState = LOOP_RESET;
}

void RUDOSim::SetStep(double step) {
    if (step == mStep) return;
    double previous = mStep;
    mStep = step;
    if (mStepChanged) mStepChanged(step, previous);
}

// ---------------------------------------------------------------------------
// Readings of the rendering side

bool RUDOSim::IsRenderAsync() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->mAsync == 1;
}

double RUDOSim::GetLastRenderDuration() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render ? render->mLastRenderDuration.load(std::memory_order_relaxed) : 0.0;
}

double RUDOSim::GetLastSyncDuration() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render ? render->mLastSyncDuration : 0.0;
}

// The graphics manager's texture memory total, in bytes.
double RUDOSim::GetTextureMemory() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    return gfx ? static_cast<double>(gfx->GetTextureMemory()) : 0.0;
}

RUDOSim::MemoryUsage RUDOSim::GetMemoryUsage() {
    MemoryUsage m;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    m.lua = runtime ? static_cast<double>(runtime->GetAllocatedBytes()) : 0.0;
    m.texture = GetTextureMemory();
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0, resident = 0;
        const int read = std::fscanf(file, "%llu %llu", &size, &resident);
        std::fclose(file);
        if (read == 2) {
            const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
            m.virtualBytes = static_cast<double>(size) * page;
            m.residentBytes = static_cast<double>(resident) * page;
            m.process = true;
        }
    }
    return m;
}

float RUDOSim::MemoryUnitDivisor(const char* unit) {
    if (!unit) return 1.0f;
    if (unit[0] == 'K' || unit[0] == 'k') return 1024.0f;
    if (unit[0] == 'M' || unit[0] == 'm') return 1048576.0f;
    return 1.0f;
}

void RUDOSim::SetBufferSize(uint32_t width, uint32_t height) {
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) {
        gfx->SetBufferSize(width, height);
    }
}

void RUDOSim::OpenWindow(const char* title, uint32_t width, uint32_t height) {
    if (!mOpenWindow) return;
    SetBufferSize(width, height);
    mOpenWindow(title, static_cast<int>(width), static_cast<int>(height));
}

void RUDOSim::SetTextInputRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!mTextInputRect) return;
    mTextInputRect(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
}
