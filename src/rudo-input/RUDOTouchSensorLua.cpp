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

RUDO_LUA_FACE(RUDOTouchSensor) {
    face.Constants({{"TOUCH_DOWN", T::TOUCH_DOWN},
                    {"TOUCH_MOVE", T::TOUCH_MOVE},
                    {"TOUCH_UP", T::TOUCH_UP},
                    {"TOUCH_CANCEL", T::TOUCH_CANCEL}});
    face.Methods({
        {"countTouches", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetActiveCount()); }},
        {"hasTouches", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetActiveCount() > 0); }},
        {"getActiveTouches", "U",
         [](T& self, RUDOLuaCall& call) {
             for (uint32_t i = 0; i < self.GetActiveCount(); ++i) call.Return(self.GetActive(i));
         }},
        {"getCenterLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t count = self.GetActiveCount();
             if (count == 0) return;
             float x = 0, y = 0;
             for (uint32_t i = 0; i < count; ++i) {
                 x += self.GetTouch(self.GetActive(i)).x;
                 y += self.GetTouch(self.GetActive(i)).y;
             }
             call.Return(x / count, y / count);
         }},
        {"getTouch", "U*",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t slot = SlotArgument(self, call, 0);
             if (slot >= T::MAX_TOUCHES) return;
             const T::Touch& touch = self.GetTouch(slot);
             call.Return(touch.x, touch.y, touch.tapNumber);
         }},
        {"down", "U*", [](T& self, RUDOLuaCall& call) { ReturnFlag(self, call, T::WENT_DOWN); }},
        {"isDown", "U*", [](T& self, RUDOLuaCall& call) { ReturnFlag(self, call, T::IS_DOWN); }},
        {"up", "U*", [](T& self, RUDOLuaCall& call) { ReturnFlag(self, call, T::WENT_UP); }},
        {"setCallback", "U*",
         [](T& self, RUDOLuaCall& call) { RUDOInputSetCallback(self.mCallback, call, call.Position()); }},
        {"setAcceptCancel", "UB",
         [](T& self, RUDOLuaCall& call) { self.mAcceptCancel = call.Next(self.mAcceptCancel); }},
        {"setTapMargin", "UN", [](T& self, RUDOLuaCall& call) { self.mTapMargin = call.Next(50.0f); }},
        {"setTapTime", "UN", [](T& self, RUDOLuaCall& call) { self.mTapTime = call.Next(0.6f); }},
    });
}
