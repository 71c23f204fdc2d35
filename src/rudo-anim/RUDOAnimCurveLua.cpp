// Script face of the float curve.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local curve = RUDOAnimCurve.new()
/// curve:reserveKeys(2)
/// curve:setKey(1, 0, 0, RUDOEaseType.LINEAR)   -- at 0 seconds 0, straight on to the next key
/// curve:setKey(2, 2, 100)                      -- at 2 seconds 100
/// -- anim:setLink(1, curve, prop, RUDOTransform.ATTR_X_LOC) plays it onto a prop
RUDO_LUA_FACE(RUDOAnimCurve) {
    face.Methods({
        /// (time: number = 0) -> value: number, key: number
        /// The curve's value at that time and the 1-based key of the span it falls in; nothing for a curve without
        /// keys.
        {"getValueAtTime", "UN",
         [](RUDOAnimCurve& self, RUDOLuaCall& call) {
             if (self.RUDOAnimCurveBase::GetKeyCount() == 0) return;
             RUDOAnimKeySpan span = self.GetSpan(call.Next(0.0f));
             call.Return(self.GetSpanValue(span), double(uint32_t(span.mKeyID + 1)));
         }},
        /// (t0: number = 0, t1: number = 0) -> min: number, max: number
        /// The lowest and highest value the curve takes between the two times (in either order).
        {"getValueRange", "UNN",
         [](RUDOAnimCurve& self, RUDOLuaCall& call) {
             float t0 = call.Next(0.0f), t1 = call.Next(0.0f);
             if (t1 < t0) std::swap(t0, t1);
             float min, max;
             self.GetValueRange(t0, t1, min, max);
             call.Return(min, max);
         }},
        /// (index: number = 1, time: number = 0, value: number = 0, ease: number = RUDOEaseType.SMOOTH, weight: number = 1) -> nothing
        /// Sets key n (1-based, within reserveKeys): its time, its value and how the span after it eases to the next
        /// key. Keys must go up in time. An index out of range is reported and ignored.
        {"setKey", "UNN***",
         [](RUDOAnimCurve& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f), value = call.Next(0.0f);
             uint32_t mode = Bits32(call.Next(double(JBInterpolate::SMOOTH)));
             float weight = call.Next(1.0f);
             if (!RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call)) return;
             self.SetKey(Index32(id), time, mode, weight);
             self.SetSample(Index32(id), value);
         }},
    });
}
