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

RUDO_LUA_FACE(RUDOTimer) {
    face.Constants({
        {"ATTR_TIME", RUDOTimer::AttrTime()},
        {"EVENT_TIMER_KEYFRAME", RUDOTimer::EVENT_TIMER_KEYFRAME},
        {"EVENT_TIMER_LOOP", RUDOTimer::EVENT_TIMER_LOOP},
        {"EVENT_TIMER_BEGIN_SPAN", RUDOTimer::EVENT_TIMER_BEGIN_SPAN},
        {"EVENT_TIMER_END_SPAN", RUDOTimer::EVENT_TIMER_END_SPAN},
        {"NORMAL", RUDOTimer::NORMAL},
        {"REVERSE", RUDOTimer::REVERSE},
        {"CONTINUE", RUDOTimer::CONTINUE},
        {"CONTINUE_REVERSE", RUDOTimer::CONTINUE_REVERSE},
        {"LOOP", RUDOTimer::LOOP},
        {"LOOP_REVERSE", RUDOTimer::LOOP_REVERSE},
        {"PING_PONG", RUDOTimer::PING_PONG},
    });
    face.Methods({
        {"getSpeed", "U", [](RUDOTimer& self, RUDOLuaCall& call) { call.Return(self.mSpeed); }},
        {"getTime", "U", [](RUDOTimer& self, RUDOLuaCall& call) { call.Return(self.GetTime()); }},
        {"getTimesExecuted", "U", [](RUDOTimer& self, RUDOLuaCall& call) { call.Return(self.mTimesExecuted); }},
        {"setCurve", "U", [](RUDOTimer& self, RUDOLuaCall& call) { self.SetCurve(call.NextObject<RUDOTimerCurve>()); }},
        {"setMode", "UN", [](RUDOTimer& self, RUDOLuaCall& call) { self.SetMode(ModeOf(call.Next(0.0))); }},
        {"setSpan", "UN",
         [](RUDOTimer& self, RUDOLuaCall& call) {
             if (lua_type(call, 3) == LUA_TNUMBER) {
                 float start = call.Next(0.0f);
                 float end = call.Next(1.0f);
                 self.SetSpan(start, end);
             } else {
                 self.SetSpan(call.Next(1.0f));
             }
         }},
        {"setSpeed", "UN", [](RUDOTimer& self, RUDOLuaCall& call) { self.mSpeed = call.Next(1.0f); }},
        {"setTime", "U", [](RUDOTimer& self, RUDOLuaCall& call) { self.SetTime(call.Next(0.0f)); }},
        {"toggleDirection", "U", [](RUDOTimer& self, RUDOLuaCall&) { self.ToggleDirection(); }},
    });
}

RUDO_LUA_FACE(RUDOManualTimer) {
    face.Methods({
        {"doStep", "U", [](RUDOManualTimer& self, RUDOLuaCall& call) { self.DoStep(call.Next(0.0f)); }},
    });
}
