// Script face of the prismatic joint: translation, speed, limits and motor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DPrismaticJoint) {
    using J = RUDOBox2DPrismaticJoint;
    RUDOBox2DSwitchRows(face, true);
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
        {"setLimit", "U**", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetLimit(self, call, self.GetUnitsToMeters()); }},
        {"setMaxMotorForce", "U*",
         [](J& self, RUDOLuaCall& call) {
             RUDOBox2DSetMaxMotorRow(self, call, self.GetUnitsToMeters(), "setMaxMotorForce");
         }},
        {"setMotor", "U***",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMotor(self, call, u, u);
         }},
        {"setMotorSpeed", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetMotorSpeed(self, call, self.GetUnitsToMeters()); }},
    });
}
