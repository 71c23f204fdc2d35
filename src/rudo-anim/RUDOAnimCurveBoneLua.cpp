// Script face of the bone curve.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local curve = RUDOAnimCurveBone.new()
/// curve:reserveKeys(2)
/// curve:setKey(1, 0, 0, 0)           -- at 0 seconds at the origin, unturned, scale 1
/// curve:setKey(2, 1, 10, 0)          -- at 1 second 10 units along x
/// local m11, m12, m13, m14 = curve:getValueAtTime(0.5)   -- the first row; m14 is x, 5
RUDO_LUA_FACE(RUDOAnimCurveBone) {
    face.Methods({
        /// (time: number = 0) -> m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34: number
        /// The bone's pose at that time as a 3×4 transform (location × rotation × scale), given row by row as twelve
        /// numbers.
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveBone& self, RUDOLuaCall& call) { call.Return(self.GetValueAtTime(call.Next(0.0f))); }},
        /// (index: number = 1, time: number = 0, x: number = 0, y: number = 0, z: number = 0, qx: number = 0, qy: number = 0, qz: number = 0, qw: number = 1, sx: number = 1, sy: number = 1, sz: number = 1, ease: number = RUDOEaseType.SMOOTH, weight: number = 1) -> nothing
        /// Sets key n (1-based, within reserveKeys) to a pose: location, rotation as a quaternion (x, y, z, w) and
        /// scale. An index out of range is reported and ignored.
        {"setKey", "UNNNN**********",
         [](RUDOAnimCurveBone& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f);
             JBMetaVec3D<float> location = call.Next(JBMetaVec3D<float>{0, 0, 0});
             JBQuaternion rotation = call.Next(IdentityQuaternion());
             JBMetaVec3D<float> scale = call.Next(JBMetaVec3D<float>{1, 1, 1});
             uint32_t mode = Bits32(call.Next(double(JBInterpolate::SMOOTH)));
             float weight = call.Next(1.0f);
             if (RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call))
                 self.SetKeyAndSample(Index32(id), time, mode, weight, location, rotation, scale);
         }},
    });
}
