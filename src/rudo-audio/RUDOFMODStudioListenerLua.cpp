// The listener's script face: the transform's rows, then ten methods.
#include "rudo-audio/RUDOFMODStudioListener.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOFMODStudioListener) {
    using L = RUDOFMODStudioListener;
    face.Methods({
        {"getIndex", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mIndex); }},
        {"getVectorForward", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mVectorForward); }},
        {"getVectorUp", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mVectorUp); }},
        {"getVelocity", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mVelocity); }},
        {"getWeight", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mWeight); }},
        {"isActive", "U", [](L& self, RUDOLuaCall& call) { call.Return(self.mActive); }},
        // A new axis reaches the layer with the node's next update; the
        // attributes are pushed as they stand.
        {"setVectorForward", "U***",
         [](L& self, RUDOLuaCall& call) {
             self.mVectorForward = call.Next(JBMetaVec3D<float>{0, 0, 1});
             self.PushAttributes();
         }},
        {"setVectorUp", "U***",
         [](L& self, RUDOLuaCall& call) {
             self.mVectorUp = call.Next(JBMetaVec3D<float>{0, 1, 0});
             self.PushAttributes();
         }},
        // Kept for scripts; the layer is always sent a zero velocity.
        {"setVelocity", "U***",
         [](L& self, RUDOLuaCall& call) {
             self.mVelocity = call.Next(JBMetaVec3D<float>{0, 0, 0});
             self.PushAttributes();
         }},
        {"setWeight", "U*", [](L& self, RUDOLuaCall& call) { self.SetWeight(call.Next(1.0f)); }},
    });
}
