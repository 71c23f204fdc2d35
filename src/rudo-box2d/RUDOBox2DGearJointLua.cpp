// Script face of the gear joint: the two joints it couples and its ratio.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local a = world:addBody(RUDOBox2DBody.DYNAMIC, -2, 0)
/// local b = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local turnA = world:addRevoluteJoint(ground, a, -2, 0)
/// local turnB = world:addRevoluteJoint(ground, b, 2, 0)
/// local joint = world:addGearJoint(turnA, turnB, 2)   -- b turns twice as far
RUDO_LUA_FACE(RUDOBox2DGearJoint) {
    using J = RUDOBox2DGearJoint;
    face.Methods({
        // Kept by the gear joint itself: readable after either is destroyed.
        /// () -> joint: RUDOBox2DJoint
        /// The first joint the gear couples (kept even after it is destroyed).
        {"getJointA", "U",
         [](J& self, RUDOLuaCall& call) {
             if (self.mJointA) call.Return(static_cast<RUDOLuaObject*>(self.mJointA.Get()));
         }},
        /// () -> joint: RUDOBox2DJoint
        /// The second joint the gear couples.
        {"getJointB", "U",
         [](J& self, RUDOLuaCall& call) {
             if (self.mJointB) call.Return(static_cast<RUDOLuaObject*>(self.mJointB.Get()));
         }},
        /// () -> ratio: number
        /// The gear ratio between the two joints.
        {"getRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetRatio());
         }},
        /// (ratio: number = 0) -> nothing
        /// Sets the gear ratio between the two joints.
        {"setRatio", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float ratio = call.Next(0.0f);
             if (RUDOBox2DCheckFinite(call, "setRatio", ratio)) j->SetRatio(ratio);
         }},
    });
}
