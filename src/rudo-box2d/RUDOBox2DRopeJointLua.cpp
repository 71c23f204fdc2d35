// Script face of the rope joint: its maximum length and whether it is taut.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DRopeJoint) {
    using J = RUDOBox2DRopeJoint;
    face.Methods({
        {"getLimitState", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.GetLimitState());
         }},
        {"getMaxLength", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMaxLength() / self.GetUnitsToMeters());
         }},
        {"setMaxLength", "U*",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             float length = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckFinite(call, "setMaxLength", length)) self.SetMaxLength(length);
         }},
    });
}
