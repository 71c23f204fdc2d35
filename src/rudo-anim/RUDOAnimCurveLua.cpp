// Script face of the float curve.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOAnimCurve) {
    face.Methods({
        {"getValueAtTime", "UN",
         [](RUDOAnimCurve& self, RUDOLuaCall& call) {
             if (self.RUDOAnimCurveBase::GetKeyCount() == 0) return;
             RUDOAnimKeySpan span = self.GetSpan(call.Next(0.0f));
             call.Return(self.GetSpanValue(span), double(uint32_t(span.mKeyID + 1)));
         }},
        {"getValueRange", "UNN",
         [](RUDOAnimCurve& self, RUDOLuaCall& call) {
             float t0 = call.Next(0.0f), t1 = call.Next(0.0f);
             if (t1 < t0) std::swap(t0, t1);
             float min, max;
             self.GetValueRange(t0, t1, min, max);
             call.Return(min, max);
         }},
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
