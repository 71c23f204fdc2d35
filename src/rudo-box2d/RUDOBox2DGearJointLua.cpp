// Script face of the gear joint: the two joints it couples and its ratio.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DGearJoint) {
    using J = RUDOBox2DGearJoint;
    face.Methods({
        // Kept by the gear joint itself: readable after either is destroyed.
        {"getJointA", "U",
         [](J& self, RUDOLuaCall& call) {
             if (self.mJointA) call.Return(static_cast<RUDOLuaObject*>(self.mJointA.Get()));
         }},
        {"getJointB", "U",
         [](J& self, RUDOLuaCall& call) {
             if (self.mJointB) call.Return(static_cast<RUDOLuaObject*>(self.mJointB.Get()));
         }},
        {"getRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetRatio());
         }},
        {"setRatio", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float ratio = call.Next(0.0f);
             if (RUDOBox2DCheckFinite(call, "setRatio", ratio)) j->SetRatio(ratio);
         }},
    });
}
