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
        {"destroy", "U",
         [](J& self, RUDOLuaCall& call) {
             if (self.mWorld) self.mWorld->ScheduleDestruction(&self);
         }},
        {"getAnchorA", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             b2Vec2 p = self.mJoint->GetAnchorA();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        {"getAnchorB", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             b2Vec2 p = self.mJoint->GetAnchorB();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        {"getBodyA", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) ReturnBodyBox2D(call, self.mJoint->GetBodyA());
         }},
        {"getBodyB", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) ReturnBodyBox2D(call, self.mJoint->GetBodyB());
         }},
        {"getReactionForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             b2Vec2 f = self.mJoint->GetReactionForce(RUDOBox2DJoint::GetInvTimeStep());
             float u = self.GetUnitsToMeters();
             call.Return(f.x / u, f.y / u);
         }},
        {"getReactionTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             float u = self.GetUnitsToMeters();
             call.Return(self.mJoint->GetReactionTorque(RUDOBox2DJoint::GetInvTimeStep()) / (u * u));
         }},
    });
}
