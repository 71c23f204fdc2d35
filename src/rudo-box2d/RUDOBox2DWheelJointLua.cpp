// Script face of the wheel joint: translation, speed, motor and the
// suspension spring (kept as frequency and damping ratio, see
// RUDOBox2DJointKinds.h).
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addWheelJoint(ground, wheel, 2, 0, 0, 1)   -- turns, springs along y
RUDO_LUA_FACE(RUDOBox2DWheelJoint) {
    using J = RUDOBox2DWheelJoint;
    RUDOBox2DSwitchRows(face, false);
    face.Methods({
        /// () -> distance: number [world units]
        /// How far the wheel has moved along the suspension axis.
        {"getJointTranslation", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetJointTranslation() / self.GetUnitsToMeters());
         }},
        /// () -> speed: number [world units per second]
        /// How fast the wheel moves along the suspension axis (not how fast it turns).
        {"getJointSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             // The speed along the axis, in units (the motor works in degrees).
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetJointLinearSpeed() / self.GetUnitsToMeters());
         }},
        /// () -> degreesPerSecond: number
        /// The speed the motor turns the wheel at.
        {"getMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMotorSpeed() * RUDO_BOX2D_R2D);
         }},
        /// () -> ratio: number
        /// The suspension spring's damping ratio (0.7 at first).
        {"getSpringDampingRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mDampingRatio);
         }},
        /// () -> torque: number
        /// The largest torque the motor may use (world units squared).
        {"getMaxMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMaxMotorTorque() / (u * u));
         }},
        /// () -> torque: number
        /// The torque the motor applied in the last step.
        {"getMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMotorTorque(RUDOBox2DJoint::GetInvTimeStep()) / (u * u));
         }},
        /// () -> frequency: number [Hz]
        /// The suspension spring's frequency (2 at first): higher is stiffer.
        {"getSpringFrequencyHz", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mFrequency);
         }},
        /// (degreesPerSecond: number = 0, maxTorque: number = 0, forceEnable: boolean = false) -> nothing
        /// Drives the wheel at the speed with at most this torque; the motor is on when the speed is not 0 or
        /// forceEnable is true, off otherwise.
        {"setMotor", "U***",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMotor(self, call, RUDO_BOX2D_D2R, u * u);
         }},
        /// (degreesPerSecond: number = 0) -> nothing
        /// The speed the motor turns the wheel at.
        {"setMotorSpeed", "U*", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetMotorSpeed(self, call, RUDO_BOX2D_D2R); }},
        /// (torque: number = 0) -> nothing
        /// The largest torque the motor may use (world units squared).
        {"setMaxMotorTorque", "U*",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMaxMotorRow(self, call, u * u, "setMaxMotorTorque");
         }},
        /// (ratio: number = 0) -> nothing
        /// The suspension spring's damping ratio (0 bounces on, 1 settles without bouncing).
        {"setSpringDampingRatio", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, true, "setSpringDampingRatio"); }},
        /// (frequency: number [Hz] = 0) -> nothing
        /// The suspension spring's frequency: higher is stiffer.
        {"setSpringFrequencyHz", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, false, "setSpringFrequencyHz"); }},
    });
}
