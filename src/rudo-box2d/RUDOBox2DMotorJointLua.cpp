// Script face of the motor joint: the offsets it drives body B to, its
// largest force and torque, and its correction factor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addMotorJoint(ground, wheel)
RUDO_LUA_FACE(RUDOBox2DMotorJoint) {
    using J = RUDOBox2DMotorJoint;
    RUDOBox2DForceTorqueRows(face);
    face.Methods({
        /// (x: number [world units] = 0, y: number = 0) -> nothing
        /// Where body B should sit relative to body A, in A's frame; the motor drives it there.
        {"setLinearOffset", "U**",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float x = call.Next(0.0f) * u, y = call.Next(0.0f) * u;
             if (RUDOBox2DCheckFinite(call, "setLinearOffset", x, y)) j->SetLinearOffset(b2Vec2(x, y));
         }},
        /// () -> x: number [world units], y: number
        /// Where the motor drives body B relative to body A.
        {"getLinearOffset", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             const b2Vec2& offset = j->GetLinearOffset();
             float u = self.GetUnitsToMeters();
             call.Return(offset.x / u, offset.y / u);
         }},
        /// (degrees: number = 0) -> nothing
        /// The angle body B should have relative to body A.
        {"setAngularOffset", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float angle = call.Next(0.0f) * RUDO_BOX2D_D2R;
             if (RUDOBox2DCheckFinite(call, "setAngularOffset", angle)) j->SetAngularOffset(angle);
         }},
        /// () -> degrees: number
        /// The angle the motor drives body B to, relative to body A.
        {"getAngularOffset", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetAngularOffset() * RUDO_BOX2D_R2D);
         }},
        /// (factor: number = 0) -> nothing
        /// How strongly the motor corrects the offsets each step, from 0 to 1 (0.3 at first); a value outside is
        /// refused.
        {"setCorrectionFactor", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             // Box2D asserts a factor from 0 to 1.
             float factor = call.Next(0.0f);
             if (RUDOBox2DCheckRange(call, "setCorrectionFactor", factor, 1.0f)) j->SetCorrectionFactor(factor);
         }},
        /// () -> factor: number
        /// How strongly the motor corrects the offsets, from 0 to 1.
        {"getCorrectionFactor", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetCorrectionFactor());
         }},
    });
}
