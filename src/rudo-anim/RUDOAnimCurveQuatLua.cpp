// Script face of the quaternion curve: rotations in and out as Euler degrees.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local curve = RUDOAnimCurveQuat.new()
/// curve:reserveKeys(2)
/// curve:setKey(1, 0, 0, 0, 0)
/// curve:setKey(2, 1, 0, 0, 90)       -- a quarter turn about z by 1 second
/// local x, y, z = curve:getValueAtTime(0.5)    -- degrees: 0, 0, 45
RUDO_LUA_FACE(RUDOAnimCurveQuat) {
    face.Methods({
        /// (time: number = 0) -> xDegrees: number, yDegrees: number, zDegrees: number, key: number
        /// The rotation at that time as angles about x, y and z in degrees, and the 1-based key of its span.
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveQuat& self, RUDOLuaCall& call) {
             RUDOAnimKeySpan span = self.GetSpan(call.Next(0.0f));
             float x, y, z;
             self.GetSpanValue(span).GetEuler(x, y, z);
             call.Return(x, y, z, double(uint32_t(span.mKeyID + 1)));
         }},
        /// (index: number = 1, time: number = 0, xDegrees: number = 0, yDegrees: number = 0, zDegrees: number = 0, ease: number = RUDOEaseType.SMOOTH, weight: number = 1) -> nothing
        /// Sets key n (1-based) to a rotation given as angles in degrees. An index out of range is reported and ignored.
        {"setKey", "UNNNN***",
         [](RUDOAnimCurveQuat& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f);
             JBMetaVec3D<float> euler = call.Next(JBMetaVec3D<float>{0, 0, 0});
             uint32_t mode = Bits32(call.Next(double(JBInterpolate::SMOOTH)));
             float weight = call.Next(1.0f);
             if (RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call))
                 self.SetKeyAndSample(Index32(id), time, mode, weight, euler);
         }},
    });
}
