// Script face of the wheel joint: translation, speed, motor and the
// suspension spring (kept as frequency and damping ratio, see
// RUDOBox2DJointKinds.h).
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DWheelJoint) {
    using J = RUDOBox2DWheelJoint;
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
        {"isMotorEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->IsMotorEnabled());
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
        {"setMotorEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) j->EnableMotor(call.Next(true));
         }},
        {"setMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float speed = call.Next(0.0f) * RUDO_BOX2D_D2R;
             if (RUDOBox2DCheckFinite(call, "setMotorSpeed", speed)) j->SetMotorSpeed(speed);
         }},
        {"setMaxMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float torque = call.Next(0.0f) * u * u;
             if (RUDOBox2DCheckFinite(call, "setMaxMotorTorque", torque)) j->SetMaxMotorTorque(torque);
         }},
        {"setSpringDampingRatio", "U",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, true, "setSpringDampingRatio"); }},
        {"setSpringFrequencyHz", "U",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, false, "setSpringFrequencyHz"); }},
    });
}
