// Script face of the revolute joint: angle, speed, limits and motor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DRevoluteJoint) {
    using J = RUDOBox2DRevoluteJoint;
    face.Methods({
        {"getJointAngle", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetJointAngle() * RUDO_BOX2D_R2D);
         }},
        {"getJointSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetJointSpeed() * RUDO_BOX2D_R2D);
         }},
        {"getLowerLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLowerLimit() * RUDO_BOX2D_R2D);
         }},
        {"getMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMotorSpeed() * RUDO_BOX2D_R2D);
         }},
        {"getMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMotorTorque(RUDOBox2DJoint::GetInvTimeStep()) / (u * u));
         }},
        {"getUpperLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetUpperLimit() * RUDO_BOX2D_R2D);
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
             float lower = call.Next(0.0f) * RUDO_BOX2D_D2R, upper = call.Next(0.0f) * RUDO_BOX2D_D2R;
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
        {"setMaxMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float torque = call.Next(0.0f) * u * u;
             if (RUDOBox2DCheckFinite(call, "setMaxMotorTorque", torque)) j->SetMaxMotorTorque(torque);
         }},
        {"setMotor", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float speed = call.Next(0.0f);
             float torque = call.Next(0.0f) * u * u;
             bool force = call.Next(false);
             if (!RUDOBox2DCheckFinite(call, "setMotor", speed * RUDO_BOX2D_D2R, torque)) return;
             j->SetMotorSpeed(speed * RUDO_BOX2D_D2R);
             j->SetMaxMotorTorque(torque);
             j->EnableMotor(force || speed != 0.0f);
         }},
        {"setMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float speed = call.Next(0.0f) * RUDO_BOX2D_D2R;
             if (RUDOBox2DCheckFinite(call, "setMotorSpeed", speed)) j->SetMotorSpeed(speed);
         }},
        {"setMotorEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) j->EnableMotor(call.Next(true));
         }},
    });
}
