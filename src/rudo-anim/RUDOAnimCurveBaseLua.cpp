// Script face shared by every curve kind.
#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOAnimCurveBase) {
    face.Constants({
        /// Attribute id of the curve's time: link a timer or another node into it to drive the curve.
        {"ATTR_TIME", RUDOAnimCurveBase::AttrTime()},
        /// Attribute id of the curve's value at its current time: link a prop's attribute to it to follow the curve.
        {"ATTR_VALUE", RUDOAnimCurveBase::AttrValue()},
        /// Wrap mode (the default): before the first key the first value, after the last key the last value.
        {"CLAMP", RUDOAnimCurveBase::CLAMP},
        /// Wrap mode: the curve repeats from the start after its last key.
        {"WRAP", RUDOAnimCurveBase::WRAP},
        /// Wrap mode: the curve plays forward, then backward, and so on.
        {"MIRROR", RUDOAnimCurveBase::MIRROR},
        /// Wrap mode: the curve repeats, each repetition starting from where the last one ended (a float curve keeps
        /// climbing).
        {"APPEND", RUDOAnimCurveBase::APPEND},
    });
    face.Methods({
        /// () -> seconds: number
        /// The time of the last key minus the first's.
        {"getLength", "U", [](RUDOAnimCurveBase& self, RUDOLuaCall& call) { call.Return(self.GetLength()); }},
        /// (count: number = 0) -> nothing
        /// Makes this many keys (1 to count), all empty until setKey; keys already set are lost. A count beyond the
        /// limit is refused with an error.
        {"reserveKeys", "UN",
         [](RUDOAnimCurveBase& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOAnimCurveBase::kMaxKeys, "count")) self.ReserveKeys(count);
         }},
        /// (time: number = 0) -> nothing
        /// Moves the curve to this time; its ATTR_VALUE follows.
        {"setTime", "UN", [](RUDOAnimCurveBase& self, RUDOLuaCall& call) { self.SetTime(call.Next(0.0f)); }},
        /// (mode: number = CLAMP) -> nothing
        /// What the curve gives outside its keys: CLAMP, WRAP, MIRROR or APPEND.
        {"setWrapMode", "U*",
         [](RUDOAnimCurveBase& self, RUDOLuaCall& call) { self.mWrapMode = Bits32(call.Next(0.0)); }},
    });
}
