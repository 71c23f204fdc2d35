// The simulation singleton's script face: loop settings, collector control,
// timing and memory readings, the action manager, and the window, cursor,
// clipboard and text-input requests handed to the host's callbacks (a
// callback the host never installed makes the request do nothing).
//
// Sections: constants; loop and timing; collector and memory; host requests.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// The process's virtual and resident sizes in bytes; false when the system
// does not tell.
bool ReadProcessMemory(double& virtualBytes, double& residentBytes) {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return false;
    unsigned long long size = 0, resident = 0;
    int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (read != 2) return false;
    double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    virtualBytes = static_cast<double>(size) * page;
    residentBytes = static_cast<double>(resident) * page;
    return true;
}

double TextureMemory(const RUDOSim&) { return RUDOSim::GetTextureMemory(); }

double LuaMemory() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    return runtime ? static_cast<double>(runtime->GetAllocatedBytes()) : 0.0;
}

void SetField(RUDOLuaCall& call, const char* key, double value, float divisor) {
    lua_pushnumber(call, static_cast<float>(value) / divisor);
    lua_setfield(call, -2, key);
}

}  // namespace

RUDO_LUA_FACE(RUDOSim) {
    // --- constants -------------------------------------------------------------------------
    face.Constants({
        {"EVENT_FINALIZE", RUDOSim::EVENT_FINALIZE},
        {"EVENT_PAUSE", RUDOSim::EVENT_PAUSE},
        {"EVENT_RESUME", RUDOSim::EVENT_RESUME},
        {"EVENT_STEP", RUDOSim::EVENT_STEP},
        {"EVENT_STOP", RUDOSim::EVENT_STOP},
        {"EVENT_PRE_GC", RUDOSim::EVENT_PRE_GC},
        {"EVENT_POST_GC", RUDOSim::EVENT_POST_GC},
        {"EVENT_FOCUS_GET", RUDOSim::EVENT_FOCUS_GET},
        {"EVENT_FOCUS_LOST", RUDOSim::EVENT_FOCUS_LOST},
        {"SIM_LOOP_FORCE_STEP", RUDOSim::SIM_LOOP_FORCE_STEP},
        {"SIM_LOOP_ALLOW_BOOST", RUDOSim::SIM_LOOP_ALLOW_BOOST},
        {"SIM_LOOP_ALLOW_SPIN", RUDOSim::SIM_LOOP_ALLOW_SPIN},
        {"SIM_LOOP_NO_DEFICIT", RUDOSim::SIM_LOOP_NO_DEFICIT},
        {"SIM_LOOP_NO_SURPLUS", RUDOSim::SIM_LOOP_NO_SURPLUS},
        {"SIM_LOOP_LONG_DELAY", RUDOSim::SIM_LOOP_LONG_DELAY},
        {"SIM_LOOP_RESET_CLOCK", RUDOSim::SIM_LOOP_RESET_CLOCK},
        {"SIM_LOOP_ALLOW_SOAK", RUDOSim::SIM_LOOP_ALLOW_SOAK},
        {"LOOP_FLAGS_DEFAULT", RUDOSim::LOOP_FLAGS_DEFAULT},
        {"LOOP_FLAGS_FIXED", RUDOSim::LOOP_FLAGS_FIXED},
        {"LOOP_FLAGS_MULTISTEP", RUDOSim::LOOP_FLAGS_MULTISTEP},
        {"LOOP_FLAGS_SOAK", RUDOSim::LOOP_FLAGS_SOAK},
        {"DEFAULT_STEPS_PER_SECOND", RUDOSim::DEFAULT_STEPS_PER_SECOND},
        {"DEFAULT_BOOST_THRESHOLD", RUDOSim::DEFAULT_BOOST_THRESHOLD},
        {"DEFAULT_LONG_DELAY_THRESHOLD", RUDOSim::DEFAULT_LONG_DELAY_THRESHOLD},
        {"DEFAULT_CPU_BUDGET", RUDOSim::DEFAULT_CPU_BUDGET},
        {"DEFAULT_STEP_MULTIPLIER", RUDOSim::DEFAULT_STEP_MULTIPLIER},
    });

    face.Methods({
        // --- loop and timing ---------------------------------------------------------------
        {"clearLoopFlags", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mLoopFlags &= ~call.Next(0xFFFFFFFFu); }},
        // Adds the flags to the current ones (bitwise or); to replace them, clear
        // them first: RUDOSim.clearLoopFlags() then RUDOSim.setLoopFlags(flags).
        {"setLoopFlags", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mLoopFlags |= call.Next(0u); }},
        {"getLoopFlags", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mLoopFlags); }},
        {"framesToTime", "N",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(static_cast<double>(call.Next(0.0f)) * sim.mStep); }},
        {"timeToFrames", "N",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(static_cast<double>(call.Next(0.0f)) / sim.mStep); }},
        {"getActionMgr", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(sim.GetActionMgr())); }},
        {"getDeviceTime", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.Now()); }},
        {"getElapsedTime", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mSimTime); }},
        {"getNodeUpdateCount", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mLastNodeUpdates, sim.mLastNodeSchedules); }},
        {"getPerformance", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             double render = RUDOSim::GetLastRenderDuration();
             double sync = RUDOSim::GetLastSyncDuration();
             call.Return(sim.mAverageFrameRate, sim.mLastActionTime, sim.mLastNodeTime, sim.mLastUpdateDuration, render,
                         sync);
         }},
        {"getStep", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mStep); }},
        {"getStepCount", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mStepCount); }},
        {"pauseTimer", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             if (call.Next(true)) {
                 sim.PauseTimer();
             } else {
                 sim.ResumeTimer();
             }
         }},
        {"setBoostThreshold", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { sim.mBoostThreshold = call.Next(RUDOSim::DEFAULT_BOOST_THRESHOLD); }},
        {"setCpuBudget", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // Whole steps only, from 0 to the largest u32 (a negative or
             // huge value would not convert).
             double budget = call.Next(RUDOSim::DEFAULT_CPU_BUDGET);
             if (!(budget > 0.0)) budget = 0.0;
             if (budget > 4294967295.0) budget = 4294967295.0;
             sim.mCpuBudget = static_cast<double>(static_cast<uint32_t>(budget));
         }},
        {"setLongDelayThreshold", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             sim.mLongDelayThreshold = call.Next(RUDOSim::DEFAULT_LONG_DELAY_THRESHOLD);
         }},
        {"setStep", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { sim.SetStep(call.Next(1.0 / RUDOSim::DEFAULT_STEPS_PER_SECOND)); }},
        {"setStepMultiplier", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { sim.mStepMultiplier = call.Next(RUDOSim::DEFAULT_STEP_MULTIPLIER); }},
        {"setStepSmoothing", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             uint32_t size = 0;
             if (call.NextCount(size, RUDOSim::kMaxStepSmoothing, "size")) sim.SetStepSmoothing(size);
         }},
        {"setTimerError", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mTimerError = call.Next(0.0); }},
        {"stop", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             sim.RequestStop();
             call.Return(sim.mRunning != 0);
         }},
        {"crash", "", [](RUDOSim&, RUDOLuaCall&) { std::abort(); }},

        // --- collector and memory ------------------------------------------------------------
        {"addGCExtraStep", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCExtra += call.Next(0u); }},
        {"forceGC", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             unsigned iterations = call.Next(0u);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->ForceGarbageCollection(iterations);
             // A full collection arms automatic collection again.
             sim.StopCollector();
         }},
        {"setGCActive", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCActive = call.Next(false) ? 1 : 0; }},
        {"setGCStep", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCStep = call.Next(0u); }},
        {"setGCStepLimit", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCStepLimit = call.Next(0u); }},
        {"getLuaObjectCount", "",
         [](RUDOSim&, RUDOLuaCall& call) {
             RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
             call.Return(runtime ? static_cast<double>(runtime->GetLiveObjectCount()) : 0.0);
         }},
        {"getMemoryUsagePlain", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(LuaMemory(), TextureMemory(sim)); }},
        {"getMemoryUsage", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             float divisor = 1.0f;
             if (const char* unit = call.Next<const char*>(nullptr)) {
                 if (unit[0] == 'K' || unit[0] == 'k') divisor = 1024.0f;
                 if (unit[0] == 'M' || unit[0] == 'm') divisor = 1048576.0f;
             }
             double lua = LuaMemory();
             double texture = TextureMemory(sim);
             lua_State* L = call;
             double collector = lua_gc(L, LUA_GCCOUNT, 0) * 1024.0 + lua_gc(L, LUA_GCCOUNTB, 0);
             lua_newtable(L);
             SetField(call, "lua", lua, divisor);
             SetField(call, "_luagc_count", collector, divisor);
             SetField(call, "texture", texture, divisor);
             double virtualBytes = 0, residentBytes = 0;
             if (ReadProcessMemory(virtualBytes, residentBytes)) {
                 SetField(call, "_sys_vs", virtualBytes, divisor);
                 SetField(call, "_sys_rss", residentBytes, divisor);
             }
             SetField(call, "total", lua + texture, divisor);
             call.Returned(1);
         }},
        {"setLuaAllocLogEnabled", "",
         [](RUDOSim&, RUDOLuaCall& call) {
             bool on = call.Next(false);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->SetAllocLogEnabled(on);
         }},
        {"setTraceback", "",
         [](RUDOSim&, RUDOLuaCall& call) {
             RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
             if (!runtime) return;
             if (call.NextType() == LUA_TFUNCTION) {
                 runtime->GetTracebackFunction().SetRef(call, call.Position());
             } else {
                 runtime->GetTracebackFunction().Clear();
             }
         }},

        // --- host requests -----------------------------------------------------------------------
        {"enterFullscreenMode", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mEnterFullscreen) sim.mEnterFullscreen();
         }},
        {"exitFullscreenMode", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mExitFullscreen) sim.mExitFullscreen();
         }},
        {"openWindow", "SNN",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             const char* title = call.Next("");
             uint32_t width = 0, height = 0;
             if (!call.NextCount(width, RUDOSim::kMaxWindowSize, "width") ||
                 !call.NextCount(height, RUDOSim::kMaxWindowSize, "height"))
                 return;
             if (!sim.mOpenWindow) return;
             RUDOSim::SetBufferSize(width, height);
             sim.mOpenWindow(title, static_cast<int>(width), static_cast<int>(height));
         }},
        {"raiseWindow", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mRaiseWindow) sim.mRaiseWindow();
         }},
        {"setTextInputRect", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // Within +-(2^30 - 1) a side's length (right - left) stays an int.
             const int64_t most = RUDOSim::kMaxTextInputCoord;
             int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
             if (!call.NextInt(x1, -most, most, "left") || !call.NextInt(y1, -most, most, "top") ||
                 !call.NextInt(x2, -most, most, "right") || !call.NextInt(y2, -most, most, "bottom"))
                 return;
             if (!sim.mTextInputRect) return;
             sim.mTextInputRect(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
         }},
        {"showCursor", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mShowCursor) sim.mShowCursor();
         }},
        {"hideCursor", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mHideCursor) sim.mHideCursor();
         }},
        {"getClipboard", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             if (!sim.mClipboardRead) return;
             char buffer[RUDOSim::CLIPBOARD_CAPACITY];
             buffer[0] = 0;
             sim.mClipboardRead(buffer, static_cast<int>(sizeof buffer));
             buffer[sizeof buffer - 1] = 0;  // a callback that fills the whole buffer still ends the text
             call.Return(static_cast<const char*>(buffer));
         }},
        {"setClipboard", "S",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             const char* text = call.Next<const char*>(nullptr);
             if (sim.mClipboardWrite && text) sim.mClipboardWrite(text);
         }},
        {"setRelativeMouseMode", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             bool on = call.Next(true);
             if (sim.mRelativeMouse) sim.mRelativeMouse(on);
         }},
        {"startTextInput", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mStartTextInput) sim.mStartTextInput();
         }},
        {"stopTextInput", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mStopTextInput) sim.mStopTextInput();
         }},
    });
}
