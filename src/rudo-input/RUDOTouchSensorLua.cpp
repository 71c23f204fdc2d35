// The touch sensor's script face. "index" arguments are slot numbers.
#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOTouchSensor.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using T = RUDOTouchSensor;

// The slot named at the call's next argument, defaulting to the first
// active touch; 16 or more when there is none to answer for.
uint32_t SlotArgument(T& self, RUDOLuaCall& call, double def) {
    const double index = call.Next(def);
    return index >= 0 && index < T::MAX_TOUCHES ? static_cast<uint32_t>(index) : T::MAX_TOUCHES;
}

void ReturnFlag(T& self, RUDOLuaCall& call, uint32_t flag) {
    const uint32_t slot = SlotArgument(self, call, self.GetActive(0));
    if (slot < T::MAX_TOUCHES) call.Return((self.GetTouch(slot).state & flag) != 0);
}

}  // namespace

/// local touch = RUDOInputMgr.device.touch
/// local fingers = touch:countTouches()
/// local x, y = touch:getCenterLoc()   -- window pixels; nothing while no finger is down
RUDO_LUA_FACE(RUDOTouchSensor) {
    face.Constants({
        /// Callback event: a finger touched down.
        {"TOUCH_DOWN", T::TOUCH_DOWN},
        /// Callback event: a finger that is down moved.
        {"TOUCH_MOVE", T::TOUCH_MOVE},
        /// Callback event: a finger lifted.
        {"TOUCH_UP", T::TOUCH_UP},
        /// Callback event: every touch was dropped (only with setAcceptCancel(true); the callback gets this number alone).
        {"TOUCH_CANCEL", T::TOUCH_CANCEL},
    });
    face.Methods({
        /// () -> count: number
        /// How many touches are active (a lifted one counts until the next update).
        {"countTouches", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetActiveCount()); }},
        /// () -> touching: boolean
        /// Whether any touch is active.
        {"hasTouches", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetActiveCount() > 0); }},
        /// () -> slot: number, ... (one per active touch)
        /// The slot numbers (0 to 15, not 1-based) of the active touches in the order they came; nothing when none.
        {"getActiveTouches", "U",
         [](T& self, RUDOLuaCall& call) {
             for (uint32_t i = 0; i < self.GetActiveCount(); ++i) call.Return(self.GetActive(i));
         }},
        /// () -> x, y: number [window pixels] or nothing
        /// The mean place of the active touches; nothing when none is active.
        {"getCenterLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             float x, y;
             if (self.GetCenterLoc(x, y)) call.Return(x, y);
         }},
        /// (slot: number = 0) -> x, y: number [window pixels], taps: number or nothing
        /// Where the touch in that slot (0 to 15) is or was last, and its tap number (2 for the second tap of a double tap); nothing above 15.
        {"getTouch", "U*",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t slot = SlotArgument(self, call, 0);
             if (slot >= T::MAX_TOUCHES) return;
             const T::Touch& touch = self.GetTouch(slot);
             call.Return(touch.x, touch.y, touch.tapNumber);
         }},
        /// (slot: number = first active) -> pressed: boolean or nothing
        /// Whether that touch went down since the last update; nothing when there is no such slot (no touch active and no slot given).
        {"down", "U*", [](T& self, RUDOLuaCall& call) { ReturnFlag(self, call, T::WENT_DOWN); }},
        /// (slot: number = first active) -> down: boolean or nothing
        /// Whether that touch is down now; nothing when there is no such slot.
        {"isDown", "U*", [](T& self, RUDOLuaCall& call) { ReturnFlag(self, call, T::IS_DOWN); }},
        /// (slot: number = first active) -> released: boolean or nothing
        /// Whether that touch lifted since the last update; nothing when there is no such slot.
        {"up", "U*", [](T& self, RUDOLuaCall& call) { ReturnFlag(self, call, T::WENT_UP); }},
        /// (callback: function or nil) -> nothing
        /// Called as callback(event, slot, x, y, taps) for each touch record as it is read (event a TOUCH_ constant; a cancel passes TOUCH_CANCEL alone); nil removes it.
        {"setCallback", "U*",
         [](T& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
        /// (accept: boolean = current) -> nothing
        /// Whether a cancel calls the callback (touches are dropped either way); off at first.
        {"setAcceptCancel", "UB",
         [](T& self, RUDOLuaCall& call) { self.mAcceptCancel = call.Next(self.mAcceptCancel); }},
        /// (margin: number [window pixels] = 50) -> nothing
        /// How close (half the side of a square) a tap must land to an earlier one to count as a repeat.
        {"setTapMargin", "UN", [](T& self, RUDOLuaCall& call) { self.mTapMargin = call.Next(50.0f); }},
        /// (seconds: number = 0.6) -> nothing
        /// How soon a tap must follow an earlier one to count as a repeat.
        {"setTapTime", "UN", [](T& self, RUDOLuaCall& call) { self.mTapTime = call.Next(0.6f); }},
    });
}
