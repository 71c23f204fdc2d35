// Script face of the prismatic joint: translation, speed, limits and motor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DPrismaticJoint) {
    using J = RUDOBox2DPrismaticJoint;
    face.Methods({
        {"getJointSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetJointSpeed() / self.GetUnitsToMeters());
         }},
        {"getJointTranslation", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetJointTranslation() / self.GetUnitsToMeters());
         }},
        {"getLowerLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLowerLimit() / self.GetUnitsToMeters());
         }},
        {"getMotorForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetMotorForce(RUDOBox2DJoint::GetInvTimeStep()) / self.GetUnitsToMeters());
         }},
        {"getMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMotorSpeed() / self.GetUnitsToMeters());
         }},
        {"getUpperLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetUpperLimit() / self.GetUnitsToMeters());
         }},
        {"isLimitEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->IsLimitEnabled());
         }},
        {"isMotorEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->IsMotorEnabled());
         }},
        {"setLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float lower = call.Next(0.0f) * u, upper = call.Next(0.0f) * u;
             // Box2D asserts lower <= upper.
             if (!RUDOBox2DCheckFinite(call, "setLimit", lower, upper) || !RUDOBox2DCheckRange(call, "setLimit", upper - lower))
                 return;
             j->SetLimits(lower, upper);
             j->EnableLimit(true);
         }},
        {"setLimitEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) j->EnableLimit(call.Next(true));
         }},
        {"setMaxMotorForce", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float force = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckFinite(call, "setMaxMotorForce", force)) j->SetMaxMotorForce(force);
         }},
        {"setMotor", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float speed = call.Next(0.0f);
             float force = call.Next(0.0f) * u;
             bool enable = call.Next(false);
             if (!RUDOBox2DCheckFinite(call, "setMotor", speed * u, force)) return;
             j->SetMotorSpeed(speed * u);
             j->SetMaxMotorForce(force);
             j->EnableMotor(enable || speed != 0.0f);
         }},
        {"setMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float speed = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckFinite(call, "setMotorSpeed", speed)) j->SetMotorSpeed(speed);
         }},
        {"setMotorEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) j->EnableMotor(call.Next(true));
         }},
    });
}
