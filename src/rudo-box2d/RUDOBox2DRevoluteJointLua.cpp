// Script face of the revolute joint: angle, speed, limits and motor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DRevoluteJoint) {
    using J = RUDOBox2DRevoluteJoint;
    RUDOBox2DSwitchRows(face, true);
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
        {"setLimit", "U**", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetLimit(self, call, RUDO_BOX2D_D2R); }},
        {"setMaxMotorTorque", "U*",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMaxMotorRow(self, call, u * u, "setMaxMotorTorque");
         }},
        {"setMotor", "U***",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMotor(self, call, RUDO_BOX2D_D2R, u * u);
         }},
        {"setMotorSpeed", "U*", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetMotorSpeed(self, call, RUDO_BOX2D_D2R); }},
    });
}
