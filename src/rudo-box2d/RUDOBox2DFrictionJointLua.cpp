// Script face of the friction joint: its largest force and torque.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DFrictionJoint) {
    using J = RUDOBox2DFrictionJoint;
    face.Methods({
        {"getMaxForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMaxForce() / self.GetUnitsToMeters());
         }},
        {"getMaxTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMaxTorque() / (u * u));
         }},
        {"setMaxForce", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             // Box2D asserts a force of at least 0.
             float force = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckRange(call, "setMaxForce", force)) j->SetMaxForce(force);
         }},
        {"setMaxTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float torque = call.Next(0.0f) * u * u;
             if (RUDOBox2DCheckRange(call, "setMaxTorque", torque)) j->SetMaxTorque(torque);
         }},
    });
}
