// Script face of the vector curve.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local curve = RUDOAnimCurveVec.new()
/// curve:reserveKeys(2)
/// curve:setKey(1, 0, 0, 0)           -- at 0 seconds (0, 0, 0)
/// curve:setKey(2, 1, 100, 50)        -- at 1 second (100, 50, 0)
/// local x, y, z = curve:getValueAtTime(0.5)
RUDO_LUA_FACE(RUDOAnimCurveVec) {
    face.Methods({
        /// (time: number = 0) -> x: number, y: number, z: number, key: number
        /// The vector at that time and the 1-based key of its span.
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveVec& self, RUDOLuaCall& call) {
             RUDOAnimKeySpan span = self.GetSpan(call.Next(0.0f));
             call.Return(self.GetSpanValue(span), double(uint32_t(span.mKeyID + 1)));
         }},
        /// (index: number = 1, time: number = 0, x: number = 0, y: number = 0, z: number = 0, ease: number = RUDOEaseType.SMOOTH, weight: number = 1) -> nothing
        /// Sets key n (1-based, within reserveKeys) to a vector and how the span after it eases. An index out of range
        /// is reported and ignored.
        {"setKey", "UNNNN***",
         [](RUDOAnimCurveVec& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f);
             JBMetaVec3D<float> v = call.Next(JBMetaVec3D<float>{0, 0, 0});
             uint32_t mode = Bits32(call.Next(double(JBInterpolate::SMOOTH)));
             float weight = call.Next(1.0f);
             if (RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call))
                 self.SetKeyAndSample(Index32(id), time, mode, weight, v);
         }},
    });
}
