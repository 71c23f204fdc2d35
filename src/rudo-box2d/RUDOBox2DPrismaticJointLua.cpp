// Script face of the prismatic joint: translation, speed, limits and motor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addPrismaticJoint(ground, wheel, 0, 0, 1, 0)   -- slides along x
RUDO_LUA_FACE(RUDOBox2DPrismaticJoint) {
    using J = RUDOBox2DPrismaticJoint;
    RUDOBox2DSwitchRows(face, true);
    face.Methods({
        /// () -> speed: number [world units per second]
        /// How fast body B slides along the axis.
        {"getJointSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetJointSpeed() / self.GetUnitsToMeters());
         }},
        /// () -> distance: number [world units]
        /// How far body B has slid along the axis from where the joint began.
        {"getJointTranslation", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetJointTranslation() / self.GetUnitsToMeters());
         }},
        /// () -> distance: number [world units]
        /// The lower end of the sliding range.
        {"getLowerLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLowerLimit() / self.GetUnitsToMeters());
         }},
        /// () -> force: number
        /// The force the motor applied in the last step.
        {"getMotorForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call))
                 call.Return(j->GetMotorForce(RUDOBox2DJoint::GetInvTimeStep()) / self.GetUnitsToMeters());
         }},
        /// () -> speed: number [world units per second]
        /// The speed the motor drives the slide at.
        {"getMotorSpeed", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMotorSpeed() / self.GetUnitsToMeters());
         }},
        /// () -> distance: number [world units]
        /// The upper end of the sliding range.
        {"getUpperLimit", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetUpperLimit() / self.GetUnitsToMeters());
         }},
        /// (lower: number [world units] = 0, upper: number = 0) -> nothing
        /// Limits the slide to this range and switches the limit on; an upper below the lower is refused.
        {"setLimit", "U**", [](J& self, RUDOLuaCall& call) { RUDOBox2DSetLimit(self, call, self.GetUnitsToMeters()); }},
        /// (force: number = 0) -> nothing
        /// The largest force the motor may use.
        {"setMaxMotorForce", "U*",
         [](J& self, RUDOLuaCall& call) {
             RUDOBox2DSetMaxMotorRow(self, call, self.GetUnitsToMeters(), "setMaxMotorForce");
         }},
        /// (speed: number [world units per second] = 0, maxForce: number = 0, forceEnable: boolean = false) -> nothing
        /// Drives the slide at the speed with at most this force; the motor is switched on when the speed is not 0 or
        /// forceEnable is true (a zero-speed motor with a force acts as a brake), off otherwise.
        {"setMotor", "U***",
         [](J& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             RUDOBox2DSetMotor(self, call, u, u);
         }},
        /// (speed: number [world units per second] = 0) -> nothing
        /// The speed the motor drives the slide at (switch the motor on with setMotor or setMotorEnabled).
        {"setMotorSpeed", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetMotorSpeed(self, call, self.GetUnitsToMeters()); }},
    });
}
