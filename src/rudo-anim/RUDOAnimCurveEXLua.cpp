// Script face of the extended curve: span modes and Bezier handles.
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local curve = RUDOAnimCurveEX.new()
/// curve:reserveKeys(3)
/// curve:setKey(1, 0, 0, RUDOAnimCurveEX.SPAN_MODE_CONSTANT)   -- holds 0, then jumps
/// curve:setKey(2, 1, 10)             -- from 10 in a straight line
/// curve:setKey(3, 2, 0)              -- down to 0 at 2 seconds
RUDO_LUA_FACE(RUDOAnimCurveEX) {
    face.Constants({
        /// Span mode: the value moves in a straight line to the next key.
        {"SPAN_MODE_LINEAR", RUDOAnimCurveEX::SPAN_MODE_LINEAR},
        /// Span mode: the value holds until the next key, then jumps.
        {"SPAN_MODE_CONSTANT", RUDOAnimCurveEX::SPAN_MODE_CONSTANT},
        /// Span mode: the value follows a curve shaped by the keys' handles (setKeyParam).
        {"SPAN_MODE_BEZIER", RUDOAnimCurveEX::SPAN_MODE_BEZIER},
    });
    face.Methods({
        /// (index: number = 1, inTime: number = 0, inValue: number = 0, outTime: number = 0, outValue: number = 0) -> nothing
        /// Sets key n's Bezier handles (1-based): the entering one relative to the key's time and value from the span
        /// before, the leaving one toward the span after. An index out of range is ignored silently.
        {"setKeyParam", "UNNNNN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             RUDOAnimCurveEXKeyParam p;
             p.mInTime = call.Next(0.0f);
             p.mInValue = call.Next(0.0f);
             p.mOutTime = call.Next(0.0f);
             p.mOutValue = call.Next(0.0f);
             if (id < self.mKeys.Size() && id < self.mParams.Size()) self.mParams[id] = p;
         }},
        /// (index: number = 1) -> inTime: number, inValue: number, outTime: number, outValue: number
        /// Key n's Bezier handles (1-based); nothing for an index out of range.
        {"getKeyParam", "UN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             if (id >= self.mKeys.Size() || id >= self.mParams.Size()) return;
             const RUDOAnimCurveEXKeyParam& p = self.mParams[id];
             call.Return(p.mInTime, p.mInValue, p.mOutTime, p.mOutValue);
         }},
        /// (index: number = 1, mode: number = SPAN_MODE_LINEAR) -> nothing
        /// How the span after key n (1-based) is shaped: SPAN_MODE_LINEAR, SPAN_MODE_CONSTANT or SPAN_MODE_BEZIER.
        {"setKeyMode", "UNN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             uint32_t mode = Bits32(call.Next(0.0));
             if (id < self.mKeys.Size()) self.mKeys[id].mMode = mode;
         }},
        /// (index: number = 1) -> mode: number
        /// The span mode of key n (1-based); nothing for an index out of range.
        {"getKeyMode", "UN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             if (id < self.mKeys.Size()) call.Return(double(self.mKeys[id].mMode));
         }},
        /// (time: number = 0) -> value: number
        /// The curve's value at that time, shaped by the span modes.
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) { call.Return(self.GetValueAtTimeEX(call.Next(0.0f))); }},
        /// (index: number = 1, time: number = 0, value: number = 0, mode: number = SPAN_MODE_LINEAR, weight: number = 1) -> nothing
        /// Sets key n (1-based, within reserveKeys): its time, value and the span mode after it (not an ease, unlike
        /// RUDOAnimCurve). An index out of range is reported and ignored.
        {"setKey", "UNN***",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f), value = call.Next(0.0f);
             uint32_t mode = Bits32(call.Next(double(RUDOAnimCurveEX::SPAN_MODE_LINEAR)));
             float weight = call.Next(1.0f);
             if (!RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call)) return;
             self.SetKey(Index32(id), time, mode, weight);
             self.SetSampleEX(Index32(id), value);
         }},
    });
}
