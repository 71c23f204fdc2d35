// Script face of the motor joint: the offsets it drives body B to, its
// largest force and torque, and its correction factor.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DMotorJoint) {
    using J = RUDOBox2DMotorJoint;
    RUDOBox2DForceTorqueRows(face);
    face.Methods({
        {"setLinearOffset", "U**",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float x = call.Next(0.0f) * u, y = call.Next(0.0f) * u;
             if (RUDOBox2DCheckFinite(call, "setLinearOffset", x, y)) j->SetLinearOffset(b2Vec2(x, y));
         }},
        {"getLinearOffset", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             const b2Vec2& offset = j->GetLinearOffset();
             float u = self.GetUnitsToMeters();
             call.Return(offset.x / u, offset.y / u);
         }},
        {"setAngularOffset", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float angle = call.Next(0.0f) * RUDO_BOX2D_D2R;
             if (RUDOBox2DCheckFinite(call, "setAngularOffset", angle)) j->SetAngularOffset(angle);
         }},
        {"getAngularOffset", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetAngularOffset() * RUDO_BOX2D_R2D);
         }},
        {"setCorrectionFactor", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             // Box2D asserts a factor from 0 to 1.
             float factor = call.Next(0.0f);
             if (RUDOBox2DCheckRange(call, "setCorrectionFactor", factor, 1.0f)) j->SetCorrectionFactor(factor);
         }},
        {"getCorrectionFactor", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetCorrectionFactor());
         }},
    });
}
