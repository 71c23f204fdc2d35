// Script face of the joint base: the methods every joint class has.
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

namespace {

void ReturnBodyBox2D(RUDOLuaCall& call, b2Body* body) {
    if (RUDOBox2DBody* wrapper = RUDOBox2DBody::FromB2(body)) call.Return(static_cast<RUDOLuaObject*>(wrapper));
}

}  // namespace

RUDO_LUA_FACE(RUDOBox2DJoint) {
    using J = RUDOBox2DJoint;
    face.Methods({
        /// () -> nothing
        /// Removes the joint from the world (waits until the step ends when called from a handler); the object stays,
        /// detached.
        {"destroy", "U",
         [](J& self, RUDOLuaCall& call) {
             if (self.mWorld) self.mWorld->ScheduleDestruction(&self);
         }},
        /// () -> x: number [world units], y: number
        /// Where the joint holds body A, in the world.
        {"getAnchorA", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             b2Vec2 p = self.mJoint->GetAnchorA();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        /// () -> x: number [world units], y: number
        /// Where the joint holds body B, in the world.
        {"getAnchorB", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             b2Vec2 p = self.mJoint->GetAnchorB();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        /// () -> body: RUDOBox2DBody
        /// The first body the joint connects.
        {"getBodyA", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) ReturnBodyBox2D(call, self.mJoint->GetBodyA());
         }},
        /// () -> body: RUDOBox2DBody
        /// The second body the joint connects.
        {"getBodyB", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) ReturnBodyBox2D(call, self.mJoint->GetBodyB());
         }},
        /// () -> fx: number, fy: number
        /// The force the joint applied on body B in the last step (to break a joint that is pulled too hard).
        {"getReactionForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             b2Vec2 f = self.mJoint->GetReactionForce(RUDOBox2DJoint::GetInvTimeStep());
             float u = self.GetUnitsToMeters();
             call.Return(f.x / u, f.y / u);
         }},
        /// () -> torque: number
        /// The torque the joint applied on body B in the last step, in world units squared.
        {"getReactionTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             float u = self.GetUnitsToMeters();
             call.Return(self.mJoint->GetReactionTorque(RUDOBox2DJoint::GetInvTimeStep()) / (u * u));
         }},
    });
}
