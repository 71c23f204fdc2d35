// Script face of the vector curve.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOAnimCurveVec) {
    face.Methods({
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveVec& self, RUDOLuaCall& call) {
             RUDOAnimKeySpan span = self.GetSpan(call.Next(0.0f));
             call.Return(self.GetSpanValue(span), double(uint32_t(span.mKeyID + 1)));
         }},
        {"setKey", "UNNNN***",
         [](RUDOAnimCurveVec& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f);
             JBMetaVec3D<float> v = call.Next(JBMetaVec3D<float>{0, 0, 0});
             uint32_t mode = Bits32(call.Next(double(JBInterpolate::SMOOTH)));
             float weight = call.Next(1.0f);
             if (!RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call)) return;
             self.SetKey(Index32(id), time, mode, weight);
             self.SetSample(Index32(id), v);
         }},
    });
}
