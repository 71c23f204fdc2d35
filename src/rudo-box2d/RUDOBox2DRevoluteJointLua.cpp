// Script face of the revolute joint: angle, speed, limits and motor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addRevoluteJoint(ground, wheel, 0, 0)   -- turns about (0, 0)
/// joint:setMotor(90, 100)
RUDO_LUA_FACE(RUDOBox2DRevoluteJoint) {
    using J = RUDOBox2DRevoluteJoint;
    RUDOBox2DSwitchRows(face, true);
    face.Methods({
        /// () -> degrees: number
        /// How far body B has turned relative to body A since the joint was made.
        {"getJointAngle", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetJointAngle() * RUDO_BOX2D_R2D);
         }},
        /// () -> degreesPerSecond: number
        /// How fast body B turns relative to body A.
        {"getJointSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetJointSpeed() * RUDO_BOX2D_R2D);
         }},
        /// () -> degrees: number
        /// The lower end of the turning range.
        {"getLowerLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLowerLimit() * RUDO_BOX2D_R2D);
         }},
        /// () -> degreesPerSecond: number
        /// The speed the motor turns at.
        {"getMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMotorSpeed() * RUDO_BOX2D_R2D);
         }},
        /// () -> torque: number
        /// The torque the motor applied in the last step, in world units squared.
        {"getMotorTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMotorTorque(RUDOBox2DJoint::GetInvTimeStep()) / (u * u));
         }},
        /// () -> degrees: number
        /// The upper end of the turning range.
        {"getUpperLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetUpperLimit() * RUDO_BOX2D_R2D);
         }},
        /// (lower: number [degrees] = 0, upper: number [degrees] = 0) -> nothing
        /// Limits the turning to this range and switches the limit on; an upper below the lower is refused.
        {"setLimit", "U**", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetLimit(self, call, RUDO_BOX2D_D2R); }},
        /// (torque: number = 0) -> nothing
        /// The largest torque the motor may use (world units squared).
        {"setMaxMotorTorque", "U*",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMaxMotorRow(self, call, u * u, "setMaxMotorTorque");
         }},
        /// (degreesPerSecond: number = 0, maxTorque: number = 0, forceEnable: boolean = false) -> nothing
        /// Turns the joint at the speed with at most this torque; the motor is switched on when the speed is not 0 or
        /// forceEnable is true (a zero-speed motor with a torque acts as a brake), off otherwise.
        {"setMotor", "U***",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMotor(self, call, RUDO_BOX2D_D2R, u * u);
         }},
        /// (degreesPerSecond: number = 0) -> nothing
        /// The speed the motor turns at (switch the motor on with setMotor or setMotorEnabled).
        {"setMotorSpeed", "U*", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetMotorSpeed(self, call, RUDO_BOX2D_D2R); }},
    });
}
