// Script faces of timers and manual timers.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTimer.h"

namespace {

// Any integer is stored as a mode (as an unsigned 32-bit value, wrapping);
// a number no integer type can hold reads as 0 rather than overflowing.
uint32_t ModeOf(double value) {
    if (!(value > -9.0e18 && value < 9.0e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

}  // namespace

/// local timer = RUDOTimer.new()
/// timer:setSpan(2)                   -- seconds
/// timer:setMode(RUDOTimer.LOOP)
/// timer:setListener(RUDOTimer.EVENT_TIMER_LOOP, function(timer) end)   -- every 2 seconds
/// timer:start()
RUDO_LUA_FACE(RUDOTimer) {
    face.Constants({
        /// Attribute id of the timer's time (link an animation's time to it).
        {"ATTR_TIME", RUDOTimer::AttrTime()},
        /// The timer passed a key of its curve.
        {"EVENT_TIMER_KEYFRAME", RUDOTimer::EVENT_TIMER_KEYFRAME},
        /// The timer wrapped around (looping modes).
        {"EVENT_TIMER_LOOP", RUDOTimer::EVENT_TIMER_LOOP},
        /// The timer starts its span.
        {"EVENT_TIMER_BEGIN_SPAN", RUDOTimer::EVENT_TIMER_BEGIN_SPAN},
        /// The timer reached the end of its span.
        {"EVENT_TIMER_END_SPAN", RUDOTimer::EVENT_TIMER_END_SPAN},
        /// Timer mode: runs once from start to end, then stops.
        {"NORMAL", RUDOTimer::NORMAL},
        /// Timer mode: runs once from end to start.
        {"REVERSE", RUDOTimer::REVERSE},
        /// Timer mode: keeps running past the end.
        {"CONTINUE", RUDOTimer::CONTINUE},
        /// Timer mode: keeps running backwards past the start.
        {"CONTINUE_REVERSE", RUDOTimer::CONTINUE_REVERSE},
        /// Timer mode: runs start to end again and again.
        {"LOOP", RUDOTimer::LOOP},
        /// Timer mode: runs end to start again and again.
        {"LOOP_REVERSE", RUDOTimer::LOOP_REVERSE},
        /// Timer mode: runs to the end and back, again and again.
        {"PING_PONG", RUDOTimer::PING_PONG},
    });
    face.Methods({
        /// () -> speed: number
        /// How fast the timer runs (1 is real time).
        {"getSpeed", "U", [](RUDOTimer& self, RUDOLuaCall& call) { call.Return(self.mSpeed); }},
        /// () -> seconds: number
        /// Where the timer is in its span.
        {"getTime", "U", [](RUDOTimer& self, RUDOLuaCall& call) { call.Return(self.GetTime()); }},
        /// () -> count: number
        /// How many times the timer has run through its span.
        {"getTimesExecuted", "U", [](RUDOTimer& self, RUDOLuaCall& call) { call.Return(self.mTimesExecuted); }},
        /// (curve: RUDOTimerCurve = nil) -> nothing
        /// A curve whose keys fire EVENT_TIMER_KEYFRAME as the timer passes them.
        {"setCurve", "U*",
         [](RUDOTimer& self, RUDOLuaCall& call) { self.SetCurve(call.NextObject<RUDOTimerCurve>()); }},
        /// (mode: number = NORMAL) -> nothing
        /// How the timer runs: NORMAL, REVERSE, LOOP, PING_PONG ...
        {"setMode", "UN", [](RUDOTimer& self, RUDOLuaCall& call) { self.SetMode(ModeOf(call.Next(0.0))); }},
        /// (seconds: number = 1) or (start: number [seconds], end: number [seconds]) -> nothing
        /// How long the timer runs: from 0 to `seconds`, or from start to end.
        {"setSpan", "UN*",
         [](RUDOTimer& self, RUDOLuaCall& call) {
             if (lua_type(call, 3) == LUA_TNUMBER) {
                 float start = call.Next(0.0f);
                 float end = call.Next(1.0f);
                 self.SetSpan(start, end);
             } else {
                 self.SetSpan(call.Next(1.0f));
             }
         }},
        /// (speed: number = 1) -> nothing
        /// How fast the timer runs (2 twice as fast, negative backwards).
        {"setSpeed", "UN", [](RUDOTimer& self, RUDOLuaCall& call) { self.mSpeed = call.Next(1.0f); }},
        /// (seconds: number = 0) -> nothing
        /// Moves the timer to a time in its span.
        {"setTime", "U*", [](RUDOTimer& self, RUDOLuaCall& call) { self.SetTime(call.Next(0.0f)); }},
        /// () -> nothing
        /// Turns the timer's direction around.
        {"toggleDirection", "U", [](RUDOTimer& self, RUDOLuaCall&) { self.ToggleDirection(); }},
    });
}

/// local timer = RUDOManualTimer.new()
/// timer:setSpan(1)                   -- seconds
/// timer:doStep(0.25)                 -- now, by hand: getTime() answers 0.25
RUDO_LUA_FACE(RUDOManualTimer) {
    face.Methods({
        /// (step: number [seconds] = 0) -> nothing
        /// Advances the timer by `step` now, by hand, outside the action tree.
        {"doStep", "U*", [](RUDOManualTimer& self, RUDOLuaCall& call) { self.DoStep(call.Next(0.0f)); }},
    });
}
