// Script face of the bone curve.
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOAnimCurveBone) {
    face.Methods({
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveBone& self, RUDOLuaCall& call) { call.Return(self.GetValueAtTime(call.Next(0.0f))); }},
        {"setKey", "UNNNN**********",
         [](RUDOAnimCurveBone& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f);
             JBMetaVec3D<float> location = call.Next(JBMetaVec3D<float>{0, 0, 0});
             JBQuaternion identity;
             identity.Ident();
             JBQuaternion rotation = call.Next(identity);
             JBMetaVec3D<float> scale = call.Next(JBMetaVec3D<float>{1, 1, 1});
             uint32_t mode = Bits32(call.Next(double(JBInterpolate::SMOOTH)));
             float weight = call.Next(1.0f);
             if (!RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call)) return;
             self.SetKey(Index32(id), time, mode, weight);
             self.SetSample(Index32(id), location, rotation, scale);
         }},
    });
}
