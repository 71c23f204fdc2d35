// Script face of the wheel joint: translation, speed, motor and the
// suspension spring (kept as frequency and damping ratio, see
// RUDOBox2DJointKinds.h).
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DWheelJoint) {
    using J = RUDOBox2DWheelJoint;
    RUDOBox2DSwitchRows(face, false);
    face.Methods({
        {"getJointTranslation", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetJointTranslation() / self.GetUnitsToMeters());
         }},
        {"getJointSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             // The speed along the axis, in units (the motor works in degrees).
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetJointLinearSpeed() / self.GetUnitsToMeters());
         }},
        {"getMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMotorSpeed() * RUDO_BOX2D_R2D);
         }},
        {"getSpringDampingRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mDampingRatio);
         }},
        {"getMaxMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMaxMotorTorque() / (u * u));
         }},
        {"getMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMotorTorque(RUDOBox2DJoint::GetInvTimeStep()) / (u * u));
         }},
        {"getSpringFrequencyHz", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mFrequency);
         }},
        {"setMotor", "U***",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMotor(self, call, RUDO_BOX2D_D2R, u * u);
         }},
        {"setMotorSpeed", "U*", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetMotorSpeed(self, call, RUDO_BOX2D_D2R); }},
        {"setMaxMotorTorque", "U*",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMaxMotorRow(self, call, u * u, "setMaxMotorTorque");
         }},
        {"setSpringDampingRatio", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, true, "setSpringDampingRatio"); }},
        {"setSpringFrequencyHz", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, false, "setSpringFrequencyHz"); }},
    });
}
