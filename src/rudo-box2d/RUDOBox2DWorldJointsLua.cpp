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

// The two joints of a gear, read as the bodies are.
bool NextJointsBox2D(RUDOLuaCall& call, RUDOBox2DJoint*& a, RUDOBox2DJoint*& b) {
    a = call.NextObject<RUDOBox2DJoint>();
    b = call.NextObject<RUDOBox2DJoint>();
    return a && b;
}

}  // namespace

void RUDOBox2DAddJointFactories(RUDOLuaFaceOf<RUDOBox2DWorld>& face) {
    using W = RUDOBox2DWorld;
    using Refusal = RUDOBox2DRefusal;
    // Every factory: (world, bodyA, bodyB, ... [, collideConnected = false]).
    face.Methods({
        /// (bodyA, bodyB: RUDOBox2DBody, ax: number [world units], ay: number, bx: number, by: number, frequency: number [Hz] = 0, dampingRatio: number = 0, collideConnected: boolean = false) -> joint: RUDOBox2DDistanceJoint
        /// Keeps the anchor points (world points, ax, ay on A and bx, by on B) at the distance they have now, as a rod,
        /// or as a spring with a frequency above 0. Refused while the world is stepping, for a body without its physics
        /// body or of another world, or the same body twice.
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
        /// (bodyA, bodyB: RUDOBox2DBody, x: number [world units], y: number, maxForce: number = 0, maxTorque: number = 0, collideConnected: boolean = false) -> joint: RUDOBox2DFrictionJoint
        /// Slows the relative movement and turning of two bodies at the world point (x, y), up to these limits:
        /// top-down friction against a ground body.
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
        /// (jointA, jointB: RUDOBox2DJoint, ratio: number = 0, collideConnected: boolean = false) -> joint: RUDOBox2DGearJoint
        /// Couples two revolute or prismatic joints so that one's movement drives the other by the ratio. Each joint
        /// must join a body to another and be of this world; another kind is refused.
        {"addGearJoint", "UUUN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DJoint *jointA, *jointB;
             if (!UnlockedBox2D(self, call) || !NextJointsBox2D(call, jointA, jointB)) return;
             float ratio = call.Next(0.0f);
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddGearJoint(jointA, jointB, ratio, collide, why), why, "addGearJoint");
         }},
        /// (bodyA, bodyB: RUDOBox2DBody, collideConnected: boolean = false) -> joint: RUDOBox2DMotorJoint
        /// Drives body B towards an offset and angle relative to body A (set them on the joint; they start as the
        /// bodies are now).
        {"addMotorJoint", "UUU*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddMotorJoint(a, b, collide, why), why, "addMotorJoint");
         }},
        /// (bodyA, bodyB: RUDOBox2DBody, x: number [world units], y: number, maxForce: number = 0, frequency: number [Hz] = 5, dampingRatio: number = 0.7, collideConnected: boolean = false) -> joint: RUDOBox2DMouseJoint
        /// Pulls body B towards the target point (x, y) like a spring, for dragging a body with the pointer; body A is
        /// usually a static ground body. Set maxForce, else it pulls with none; a negative maxForce is refused.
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
        /// (bodyA, bodyB: RUDOBox2DBody, x: number [world units], y: number, axisX: number, axisY: number, collideConnected: boolean = false) -> joint: RUDOBox2DPrismaticJoint
        /// Lets body B slide along the axis (a direction, in the world) relative to A through the world point (x, y),
        /// without turning: pistons and lifts.
        {"addPrismaticJoint", "UUUNNNN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call), axis = NextPointBox2D(call);
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddPrismaticJoint(a, b, anchor, axis, collide, why), why, "addPrismaticJoint");
         }},
        /// (bodyA, bodyB: RUDOBox2DBody, gax, gay, gbx, gby: number [world units], ax, ay, bx, by: number, ratio: number, lengthA: number, lengthB: number, collideConnected: boolean = false) -> joint: RUDOBox2DPulleyJoint
        /// Hangs the two bodies' anchors (ax, ay and bx, by) from the ground points (gax, gay and gbx, gby) on one
        /// rope: as one side gets longer by ratio times, the other shortens. A ratio that is not above 0 is refused.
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
        /// (bodyA, bodyB: RUDOBox2DBody, x: number [world units], y: number, collideConnected: boolean = false) -> joint: RUDOBox2DRevoluteJoint
        /// Pins the two bodies together at the world point (x, y), about which they may turn: hinges, wheels,
        /// pendulums.
        {"addRevoluteJoint", "UUUNN*",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 anchor = NextPointBox2D(call);
             bool collide = call.Next(false);
             Refusal why;
             RUDOBox2DReturn(call, self.AddRevoluteJoint(a, b, anchor, collide, why), why, "addRevoluteJoint");
         }},
        /// (bodyA, bodyB: RUDOBox2DBody, ax: number [world units], ay: number, bx: number, by: number) -> joint: RUDOBox2DRevoluteJoint
        /// Pins the point (ax, ay) of body A's own frame to the point (bx, by) of B's; the bodies never collide with
        /// each other.
        {"addRevoluteJointLocal", "UUUNNNN",
         [](W& self, RUDOLuaCall& call) {
             RUDOBox2DBody *a, *b;
             if (!UnlockedBox2D(self, call) || !NextBodiesBox2D(call, a, b)) return;
             b2Vec2 localA = NextPointBox2D(call), localB = NextPointBox2D(call);
             Refusal why;
             RUDOBox2DReturn(call, self.AddRevoluteJointLocal(a, b, localA, localB, why), why, "addRevoluteJointLocal");
         }},
        /// (bodyA, bodyB: RUDOBox2DBody, maxLength: number [world units] = 1, ax: number = 0, ay: number = 0, bx: number = 0, by: number = 0, collideConnected: boolean = false) -> joint: RUDOBox2DRopeJoint
        /// Ties the world points (ax, ay) of A and (bx, by) of B with a rope no longer than maxLength: it goes slack
        /// but never stretches.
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
        /// (bodyA, bodyB: RUDOBox2DBody, x: number [world units], y: number, frequency: number [Hz] = 0, dampingRatio: number = 0, collideConnected: boolean = false) -> joint: RUDOBox2DWeldJoint
        /// Glues the two bodies together at the world point (x, y); a frequency above 0 makes the weld springy.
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
        /// (bodyA, bodyB: RUDOBox2DBody, x: number [world units], y: number, axisX: number, axisY: number, collideConnected: boolean = false) -> joint: RUDOBox2DWheelJoint
        /// Mounts wheel B on body A at the world point (x, y): B turns freely and springs along the axis (a world
        /// direction), like a car's suspension.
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
