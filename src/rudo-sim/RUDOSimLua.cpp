// The simulation singleton's script face: loop settings, collector control,
// timing and memory readings, the action manager, and the window, cursor,
// clipboard and text-input requests handed to the host's callbacks (a
// callback the host never installed makes the request do nothing).
//
// Sections: constants; loop and timing; collector and memory; host requests.
#include <cstdlib>

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOSim.h"

namespace {

double TextureMemory(const RUDOSim&) { return RUDOSim::GetTextureMemory(); }

double LuaMemory() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    return runtime ? static_cast<double>(runtime->GetAllocatedBytes()) : 0.0;
}

void SetField(RUDOLuaCall& call, const char* key, double value, float divisor) {
    lua_pushnumber(call, static_cast<float>(value) / divisor);
    lua_setfield(call, -2, key);
}

// The usage as a table of byte counts in the unit (`divisor` bytes), with
// the collector's own count of the script heap beside the allocator's.
void PushMemoryUsage(RUDOLuaCall& call, const RUDOSim::MemoryUsage& m, float divisor) {
    lua_State* L = call;
    const double collector = lua_gc(L, LUA_GCCOUNT, 0) * 1024.0 + lua_gc(L, LUA_GCCOUNTB, 0);
    lua_newtable(L);
    SetField(call, "lua", m.lua, divisor);
    SetField(call, "_luagc_count", collector, divisor);
    SetField(call, "texture", m.texture, divisor);
    if (m.process) {
        SetField(call, "_sys_vs", m.virtualBytes, divisor);
        SetField(call, "_sys_rss", m.residentBytes, divisor);
    }
    SetField(call, "total", m.lua + m.texture, divisor);
    call.Returned(1);
}

}  // namespace

/// RUDOSim.openWindow("My game", 640, 480)
/// local seconds = RUDOSim.getElapsedTime()   -- game time, in steps of RUDOSim.getStep()
/// RUDOSim.setStep(1 / 120)                   -- a finer simulation step
RUDO_LUA_FACE(RUDOSim) {
    // --- constants -------------------------------------------------------------------------
    face.Constants({
        /// The game is closing: the last chance to save (listener with no arguments).
        {"EVENT_FINALIZE", RUDOSim::EVENT_FINALIZE},
        /// The simulation was paused (the window was put away on a device that pauses).
        {"EVENT_PAUSE", RUDOSim::EVENT_PAUSE},
        /// The simulation goes on after a pause.
        {"EVENT_RESUME", RUDOSim::EVENT_RESUME},
        /// Runs at the start of every fixed simulation step (60 a second by default), before input, actions and nodes: a game's per-step update.
        {"EVENT_STEP", RUDOSim::EVENT_STEP},
        /// The simulation was asked to stop (RUDOSim.stop or the window closing).
        {"EVENT_STOP", RUDOSim::EVENT_STOP},
        /// Before the collector's slice of a step (while the collector is active).
        {"EVENT_PRE_GC", RUDOSim::EVENT_PRE_GC},
        /// After the collector's slice of a step.
        {"EVENT_POST_GC", RUDOSim::EVENT_POST_GC},
        /// The window got the keyboard focus.
        {"EVENT_FOCUS_GET", RUDOSim::EVENT_FOCUS_GET},
        /// The window lost the keyboard focus.
        {"EVENT_FOCUS_LOST", RUDOSim::EVENT_FOCUS_LOST},
        /// Loop flag: run at least one step every frame.
        {"SIM_LOOP_FORCE_STEP", RUDOSim::SIM_LOOP_FORCE_STEP},
        /// Loop flag: when far behind (the boost threshold in steps), run one long step to catch up.
        {"SIM_LOOP_ALLOW_BOOST", RUDOSim::SIM_LOOP_ALLOW_BOOST},
        /// Loop flag: run further steps in a frame while a whole step is due and the CPU budget lasts.
        {"SIM_LOOP_ALLOW_SPIN", RUDOSim::SIM_LOOP_ALLOW_SPIN},
        /// Loop flag: forget time still owed after stepping (never catch up).
        {"SIM_LOOP_NO_DEFICIT", RUDOSim::SIM_LOOP_NO_DEFICIT},
        /// Loop flag: never let the loop's clock fall behind the simulation's.
        {"SIM_LOOP_NO_SURPLUS", RUDOSim::SIM_LOOP_NO_SURPLUS},
        /// Loop flag: a very long frame (the long-delay threshold in steps) counts as a pause: one step, then the clock starts afresh.
        {"SIM_LOOP_LONG_DELAY", RUDOSim::SIM_LOOP_LONG_DELAY},
        /// Loop flag, once: start the clock afresh at the next frame (the flag clears itself).
        {"SIM_LOOP_RESET_CLOCK", RUDOSim::SIM_LOOP_RESET_CLOCK},
        /// Loop flag: sleep away what is left of the frame's budget.
        {"SIM_LOOP_ALLOW_SOAK", RUDOSim::SIM_LOOP_ALLOW_SOAK},
        /// The default loop flags: long delay and spin.
        {"LOOP_FLAGS_DEFAULT", RUDOSim::LOOP_FLAGS_DEFAULT},
        /// Loop flags for exactly one step a frame: force step, no deficit, no surplus.
        {"LOOP_FLAGS_FIXED", RUDOSim::LOOP_FLAGS_FIXED},
        /// Loop flags for as many steps as real time asks: spin and no surplus.
        {"LOOP_FLAGS_MULTISTEP", RUDOSim::LOOP_FLAGS_MULTISTEP},
        /// Loop flags that sleep between frames: long delay and soak.
        {"LOOP_FLAGS_SOAK", RUDOSim::LOOP_FLAGS_SOAK},
        /// The default number of simulation steps a second (60).
        {"DEFAULT_STEPS_PER_SECOND", RUDOSim::DEFAULT_STEPS_PER_SECOND},
        /// The default boost threshold, in steps.
        {"DEFAULT_BOOST_THRESHOLD", RUDOSim::DEFAULT_BOOST_THRESHOLD},
        /// The default long-delay threshold, in steps.
        {"DEFAULT_LONG_DELAY_THRESHOLD", RUDOSim::DEFAULT_LONG_DELAY_THRESHOLD},
        /// The default CPU budget, in steps a frame.
        {"DEFAULT_CPU_BUDGET", RUDOSim::DEFAULT_CPU_BUDGET},
        /// The default step multiplier.
        {"DEFAULT_STEP_MULTIPLIER", RUDOSim::DEFAULT_STEP_MULTIPLIER},
    });

    face.Methods({
        // --- loop and timing ---------------------------------------------------------------
        /// (flags: number = all) -> nothing
        /// Clears these loop flags (all of them without an argument).
        {"clearLoopFlags", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mLoopFlags &= ~call.Next(0xFFFFFFFFu); }},
        // Adds the flags to the current ones (bitwise or); to replace them, clear
        // them first: RUDOSim.clearLoopFlags() then RUDOSim.setLoopFlags(flags).
        /// (flags: number = 0) -> nothing
        /// Adds loop flags (SIM_LOOP_* or LOOP_FLAGS_*) to the current ones; clear them first to replace them.
        {"setLoopFlags", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mLoopFlags |= call.Next(0u); }},
        /// () -> flags: number
        /// The loop flags in force.
        {"getLoopFlags", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mLoopFlags); }},
        /// (steps: number = 0) -> seconds: number
        /// How long this many simulation steps last.
        {"framesToTime", "N",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(static_cast<double>(call.Next(0.0f)) * sim.mStep); }},
        /// (seconds: number = 0) -> steps: number
        /// How many simulation steps make this time.
        {"timeToFrames", "N",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(static_cast<double>(call.Next(0.0f)) / sim.mStep); }},
        /// () -> tree: RUDOActionTree
        /// The root of the running actions (timers, eased moves, threads): start an action on it to have it updated every step.
        {"getActionMgr", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(sim.GetActionMgr())); }},
        /// () -> seconds: number
        /// The machine's clock, in seconds (for measuring, not for game time).
        {"getDeviceTime", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.Now()); }},
        /// () -> seconds: number
        /// Simulation time: the sum of the steps run so far (stops while paused).
        {"getElapsedTime", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mSimTime); }},
        /// () -> updates, schedules: number
        /// How many node updates and schedules the previous frame had.
        {"getNodeUpdateCount", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mLastNodeUpdates, sim.mLastNodeSchedules); }},
        /// () -> fps, actionSeconds, nodeSeconds, updateSeconds, renderSeconds, syncSeconds: number
        /// The average frame rate and how long the last frame's actions, nodes, update, rendering and render sync took.
        {"getPerformance", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             double render = RUDOSim::GetLastRenderDuration();
             double sync = RUDOSim::GetLastSyncDuration();
             call.Return(sim.mAverageFrameRate, sim.mLastActionTime, sim.mLastNodeTime, sim.mLastUpdateDuration, render,
                         sync);
         }},
        /// () -> seconds: number
        /// The length of one simulation step (1/60 by default).
        {"getStep", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mStep); }},
        /// () -> steps: number
        /// How many simulation steps have run.
        {"getStepCount", "", [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(sim.mStepCount); }},
        /// (pause: boolean = true) -> nothing
        /// Pauses the simulation (no steps, no EVENT_STEP) or, with false, resumes it.
        {"pauseTimer", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             if (call.Next(true)) {
                 sim.PauseTimer();
             } else {
                 sim.ResumeTimer();
             }
         }},
        /// (steps: number = DEFAULT_BOOST_THRESHOLD) -> nothing
        /// How far behind, in steps, the loop must be for SIM_LOOP_ALLOW_BOOST to act.
        {"setBoostThreshold", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { sim.mBoostThreshold = call.Next(RUDOSim::DEFAULT_BOOST_THRESHOLD); }},
        /// (steps: number = DEFAULT_CPU_BUDGET) -> nothing
        /// How many steps' worth of time one frame may spend stepping (whole steps, 0 or more).
        {"setCpuBudget", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // Whole steps only, from 0 to the largest u32 (a negative or
             // huge value would not convert).
             double budget = call.Next(RUDOSim::DEFAULT_CPU_BUDGET);
             if (!(budget > 0.0)) budget = 0.0;
             if (budget > 4294967295.0) budget = 4294967295.0;
             sim.mCpuBudget = static_cast<double>(static_cast<uint32_t>(budget));
         }},
        /// (steps: number = DEFAULT_LONG_DELAY_THRESHOLD) -> nothing
        /// How long a frame, in steps, counts as a pause under SIM_LOOP_LONG_DELAY.
        {"setLongDelayThreshold", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             sim.mLongDelayThreshold = call.Next(RUDOSim::DEFAULT_LONG_DELAY_THRESHOLD);
         }},
        /// (seconds: number = 1/60) -> nothing
        /// The length of one simulation step: 1/30 for 30 steps a second.
        {"setStep", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { sim.SetStep(call.Next(1.0 / RUDOSim::DEFAULT_STEPS_PER_SECOND)); }},
        /// (multiplier: number = DEFAULT_STEP_MULTIPLIER) -> nothing
        /// How many steps run for each step that is due (a fast-forward).
        {"setStepMultiplier", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { sim.mStepMultiplier = call.Next(RUDOSim::DEFAULT_STEP_MULTIPLIER); }},
        /// (frames: number = 0) -> nothing
        /// Averages the measured frame time over this many frames before stepping (0 for none).
        {"setStepSmoothing", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             uint32_t size = 0;
             if (call.NextCount(size, RUDOSim::kMaxStepSmoothing, "size")) sim.SetStepSmoothing(size);
         }},
        /// (seconds: number = 0) -> nothing
        /// How much earlier than due a step may run.
        {"setTimerError", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mTimerError = call.Next(0.0); }},
        /// () -> running: boolean
        /// Asks the simulation to stop: the game ends after this frame. Answers whether it was running.
        {"stop", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             sim.RequestStop();
             call.Return(sim.mRunning != 0);
         }},
        /// () -> nothing
        /// Ends the process at once, without cleaning up (to test crash handling).
        {"crash", "", [](RUDOSim&, RUDOLuaCall&) { std::abort(); }},

        // --- collector and memory ------------------------------------------------------------
        /// (steps: number = 0) -> nothing
        /// Adds extra collector work to the next step's slice.
        {"addGCExtraStep", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCExtra += call.Next(0u); }},
        /// (iterations: number = 0) -> nothing
        /// Runs a full garbage collection now (0: until nothing more is freed); automatic collection is armed again after it. Call this instead of `collectgarbage`, which from the first simulation step on only prints a warning and returns nothing (no count either: read `getMemoryUsage()._luagc_count`).
        {"forceGC", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             unsigned iterations = call.Next(0u);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->ForceGarbageCollection(iterations);
             // A full collection arms automatic collection again.
             sim.StopCollector();
         }},
        /// (active: boolean = false) -> nothing
        /// Whether each step runs a bounded slice of garbage collection (otherwise only forceGC collects).
        {"setGCActive", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCActive = call.Next(false) ? 1 : 0; }},
        /// (size: number = 0) -> nothing
        /// The size of each step's collector slice.
        {"setGCStep", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCStep = call.Next(0u); }},
        /// (limit: number = 0) -> nothing
        /// The largest collector slice a step may run.
        {"setGCStepLimit", "", [](RUDOSim& sim, RUDOLuaCall& call) { sim.mGCStepLimit = call.Next(0u); }},
        /// () -> count: number
        /// How many engine objects are bound to Lua now.
        {"getLuaObjectCount", "",
         [](RUDOSim&, RUDOLuaCall& call) {
             RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
             call.Return(runtime ? static_cast<double>(runtime->GetLiveObjectCount()) : 0.0);
         }},
        /// () -> luaBytes, textureBytes: number
        /// The script heap's and the textures' memory, in bytes.
        {"getMemoryUsagePlain", "",
         [](RUDOSim& sim, RUDOLuaCall& call) { call.Return(LuaMemory(), TextureMemory(sim)); }},
        /// (unit: string = "B") -> usage: table
        /// A table of memory use: lua, texture and total, plus the collector's count and the process's sizes; unit "K" or "M" divides into kilobytes or megabytes. `lua` reads 0 (the script heap's allocations are not counted unless the allocation log is on), so `total` is the textures only: the script heap's size is `_luagc_count`.
        {"getMemoryUsage", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             const float divisor = RUDOSim::MemoryUnitDivisor(call.Next<const char*>(nullptr));
             PushMemoryUsage(call, RUDOSim::GetMemoryUsage(), divisor);
         }},
        /// (on: boolean = false) -> nothing
        /// Logs every script heap allocation (for hunting leaks; slow).
        {"setLuaAllocLogEnabled", "",
         [](RUDOSim&, RUDOLuaCall& call) {
             bool on = call.Next(false);
             if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->SetAllocLogEnabled(on);
         }},
        /// (handler: function = nil) -> nothing
        /// A function that receives the message of any script error instead of the standard traceback; nil goes back to it.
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
        /// () -> nothing
        /// Makes the window fill the screen.
        {"enterFullscreenMode", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mEnterFullscreen) sim.mEnterFullscreen();
         }},
        /// () -> nothing
        /// Puts the window back to its size.
        {"exitFullscreenMode", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mExitFullscreen) sim.mExitFullscreen();
         }},
        /// (title: string, width: number [pixels], height: number [pixels]) -> nothing
        /// Opens the game's window (nothing draws before it); the frame buffer takes the window's size.
        {"openWindow", "SNN",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             const char* title = call.Next("");
             uint32_t width = 0, height = 0;
             if (!call.NextCount(width, RUDOSim::kMaxWindowSize, "width") ||
                 !call.NextCount(height, RUDOSim::kMaxWindowSize, "height"))
                 return;
             sim.OpenWindow(title, width, height);
         }},
        /// () -> nothing
        /// Brings the window to the front.
        {"raiseWindow", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mRaiseWindow) sim.mRaiseWindow();
         }},
        /// (left: number [window pixels] = 0, top: number = 0, right: number = 0, bottom: number = 0) -> nothing
        /// Where text is being typed, so that an input method's box appears beside it.
        {"setTextInputRect", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // Within +-(2^30 - 1) a side's length (right - left) stays an int.
             const int64_t most = RUDOSim::kMaxTextInputCoord;
             int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
             if (!call.NextInt(x1, -most, most, "left") || !call.NextInt(y1, -most, most, "top") ||
                 !call.NextInt(x2, -most, most, "right") || !call.NextInt(y2, -most, most, "bottom"))
                 return;
             sim.SetTextInputRect(x1, y1, x2, y2);
         }},
        /// () -> nothing
        /// Shows the mouse cursor.
        {"showCursor", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mShowCursor) sim.mShowCursor();
         }},
        /// () -> nothing
        /// Hides the mouse cursor over the window.
        {"hideCursor", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mHideCursor) sim.mHideCursor();
         }},
        /// () -> text: string
        /// The text on the system clipboard.
        {"getClipboard", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             if (!sim.mClipboardRead) return;
             char buffer[RUDOSim::CLIPBOARD_CAPACITY];
             buffer[0] = 0;
             sim.mClipboardRead(buffer, static_cast<int>(sizeof buffer));
             buffer[sizeof buffer - 1] = 0;  // a callback that fills the whole buffer still ends the text
             call.Return(static_cast<const char*>(buffer));
         }},
        /// (text: string) -> nothing
        /// Puts text on the system clipboard.
        {"setClipboard", "S",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             const char* text = call.Next<const char*>(nullptr);
             if (sim.mClipboardWrite && text) sim.mClipboardWrite(text);
         }},
        /// (on: boolean = true) -> nothing
        /// Captures the mouse: it reports movement only and the cursor stays put (for mouse-look).
        {"setRelativeMouseMode", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             bool on = call.Next(true);
             if (sim.mRelativeMouse) sim.mRelativeMouse(on);
         }},
        /// () -> nothing
        /// Starts text input: typed text arrives at the keyboard sensor's text listener.
        {"startTextInput", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mStartTextInput) sim.mStartTextInput();
         }},
        /// () -> nothing
        /// Stops text input.
        {"stopTextInput", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mStopTextInput) sim.mStopTextInput();
         }},
    });
}
