// Script face of the world, part two: the joint factories. Each row reads
// its bodies (the gear: its joints) and numbers, and the world makes the
// joint or says why not (RUDOBox2DWorldJointFactories.cpp). The lock is
// tested before the bodies are read, so that a locked world reports that
// alone.
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"
#include "rudo-box2d/RUDOBox2DReportFace.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

namespace {

bool UnlockedBox2D(RUDOBox2DWorld& self, RUDOLuaCall& call) {
    return RUDOBox2DReport(call, self.IsLocked() ? RUDOBox2DRefusal::LOCKED : RUDOBox2DRefusal::NONE, "");
}

// The next two numbers as a point.
b2Vec2 NextPointBox2D(RUDOLuaCall& call) {
    float x = call.Next(0.0f), y = call.Next(0.0f);
    return b2Vec2(x, y);
}

// The two bodies of a joint; both are read (each wrong one reported), and
// the row goes on only when both are bodies.
bool NextBodiesBox2D(RUDOLuaCall& call, RUDOBox2DBody*& a, RUDOBox2DBody*& b) {
    a = call.NextObject<RUDOBox2DBody>();
    b = call.NextObject<RUDOBox2DBody>();
    return a && b;
}

}  // namespace

void RUDOBox2DAddJointFactories(RUDOLuaFaceOf<RUDOBox2DWorld>& face) {
    using W = RUDOBox2DWorld;
    using Refusal = RUDOBox2DRefusal;
    // Every factory: (world, bodyA, bodyB, ... [, collideConnected = false]).
    face.Methods({
        {"addDistanceJoint", "UUUNNNN***",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchorA = NextPointBox2D(call), anchorB = NextPointBox2D(call);
             float frequency = call.Next(0.0f), ratio = call.Next(0.0f);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint = self.AddDistanceJoint(a, b, anchorA, anchorB, frequency, ratio, collide, why);
             RUDOBox2DReturn(call, joint, why, "addDistanceJoint");
         }},
        {"addFrictionJoint", "UUUNN***",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call);
             float maxForce = call.Next(0.0f), maxTorque = call.Next(0.0f);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint = self.AddFrictionJoint(a, b, anchor, maxForce, maxTorque, collide, why);
             RUDOBox2DReturn(call, joint, why, "addFrictionJoint");
         }},
        {"addGearJoint", "UUUN*",
         [](W& self, RUDOLuaCall& call) {
             if (!UnlockedBox2D(self, call)) return;
             RUDOBox2DJoint* jointA = call.NextObject<RUDOBox2DJoint>();
             RUDOBox2DJoint* jointB = call.NextObject<RUDOBox2DJoint>();
             if (!jointA || !jointB) return;
             float ratio = call.Next(0.0f);
             bool collide = call.Next(false);
             Refusal why;
             auto* gear = self.AddGearJoint(jointA, jointB, ratio, collide, why);
             RUDOBox2DReturn(call, gear, why, "addGearJoint");
         }},
        {"addMotorJoint", "UUU*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddMotorJoint(a, b, collide, why), why, "addMotorJoint");
         }},
        {"addMouseJoint", "UUUNNN***",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 target = NextPointBox2D(call);
             float maxForce = call.Next(0.0f), frequency = call.Next(5.0f), ratio = call.Next(0.7f);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint = self.AddMouseJoint(a, b, target, maxForce, frequency, ratio, collide, why);
             RUDOBox2DReturn(call, joint, why, "addMouseJoint");
         }},
        {"addPrismaticJoint", "UUUNNNN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call), axis = NextPointBox2D(call);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint = self.AddPrismaticJoint(a, b, anchor, axis, collide, why);
             RUDOBox2DReturn(call, joint, why, "addPrismaticJoint");
         }},
        {"addPulleyJoint", "UUUNNNNNNNNNNN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 groundA = NextPointBox2D(call), groundB = NextPointBox2D(call);
             b2Vec2 anchorA = NextPointBox2D(call), anchorB = NextPointBox2D(call);
             float ratio = call.Next(0.0f), lengthA = call.Next(0.0f), lengthB = call.Next(0.0f);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint =
                 self.AddPulleyJoint(a, b, groundA, groundB, anchorA, anchorB, ratio, lengthA, lengthB, collide, why);
             RUDOBox2DReturn(call, joint, why, "addPulleyJoint");
         }},
        {"addRevoluteJoint", "UUUNN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call);
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddRevoluteJoint(a, b, anchor, collide, why), why, "addRevoluteJoint");
         }},
        {"addRevoluteJointLocal", "UUUNNNN",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 localA = NextPointBox2D(call), localB = NextPointBox2D(call);
             Refusal why;
             auto* joint = self.AddRevoluteJointLocal(a, b, localA, localB, why);
             RUDOBox2DReturn(call, joint, why, "addRevoluteJointLocal");
         }},
        {"addRopeJoint", "UUU******",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             float maxLength = call.Next(1.0f);
             b2Vec2 anchorA = NextPointBox2D(call), anchorB = NextPointBox2D(call);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint = self.AddRopeJoint(a, b, maxLength, anchorA, anchorB, collide, why);
             RUDOBox2DReturn(call, joint, why, "addRopeJoint");
         }},
        {"addWeldJoint", "UUUNN***",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call);
             float frequency = call.Next(0.0f), ratio = call.Next(0.0f);
             bool collide = call.Next(false);
             Refusal why;
             auto* joint = self.AddWeldJoint(a, b, anchor, frequency, ratio, collide, why);
             RUDOBox2DReturn(call, joint, why, "addWeldJoint");
         }},
        {"addWheelJoint", "UUUNNNN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call), axis = NextPointBox2D(call);
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddWheelJoint(a, b, anchor, axis, collide, why), why, "addWheelJoint");
         }},
    });
}
