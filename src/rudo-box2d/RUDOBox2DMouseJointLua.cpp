// Script face of the mouse joint: its target, largest force and spring.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addMouseJoint(ground, wheel, 2, 0, 1000)   -- drags the wheel to (2, 0)
/// joint:setTarget(3, 1)
RUDO_LUA_FACE(RUDOBox2DMouseJoint) {
    using J = RUDOBox2DMouseJoint;
    RUDOBox2DSpringRows(face);
    face.Methods({
        /// () -> force: number
        /// The largest pulling force of the joint.
        {"getMaxForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMaxForce() / self.GetUnitsToMeters());
         }},
        /// () -> x: number [world units], y: number
        /// The point the joint pulls body B toward.
        {"getTarget", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             const b2Vec2& target = j->GetTarget();
             float u = self.GetUnitsToMeters();
             call.Return(target.x / u, target.y / u);
         }},
        /// (force: number = 0) -> nothing
        /// The largest force the joint pulls with; with 0 it does not pull. Make it a multiple of the body's mass times
        /// gravity for a firm drag.
        {"setMaxForce", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float force = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckFinite(call, "setMaxForce", force)) j->SetMaxForce(force);
         }},
        /// (x: number [world units] = 0, y: number = 0) -> nothing
        /// Moves the point body B is pulled toward (follow the pointer with it); wakes the body.
        {"setTarget", "U**",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float x = call.Next(0.0f) * u, y = call.Next(0.0f) * u;
             if (RUDOBox2DCheckFinite(call, "setTarget", x, y)) j->SetTarget(b2Vec2(x, y));
         }},
    });
}
