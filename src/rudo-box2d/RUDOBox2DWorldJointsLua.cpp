// Script face of the world, part two: the joint factories. Each reads its
// bodies (the gear: its joints) and numbers, refuses what Box2D would
// assert on (a locked world, bodies without Box2D body, of another world or
// one body twice, values that are not finite), fills Box2D's definition and
// returns the new, attached joint.
#include <initializer_list>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

namespace {

bool JointUnlockedBox2D(RUDOBox2DWorld& self, RUDOLuaCall& call) {
    if (!self.IsLocked()) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_LOCK_MESSAGE);
    return false;
}

void BadJointValueBox2D(RUDOLuaCall& call, const char* method) {
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, method);
}

// Arguments 2 and 3: both are read (each wrong one reported) before the test.
bool ReadJointBodiesBox2D(RUDOBox2DWorld& self, RUDOLuaCall& call, const char* method, b2Body*& a, b2Body*& b) {
    RUDOBox2DBody* bodyA = call.NextObject<RUDOBox2DBody>();
    RUDOBox2DBody* bodyB = call.NextObject<RUDOBox2DBody>();
    if (!bodyA || !bodyB) return false;
    if (!bodyA->mBody || !bodyB->mBody) {
        RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_BODY);
        return false;
    }
    if (bodyA->mWorld != &self || bodyB->mWorld != &self || bodyA == bodyB) {
        BadJointValueBox2D(call, method);
        return false;
    }
    a = bodyA->mBody;
    b = bodyB->mBody;
    return true;
}

bool FiniteJointArgsBox2D(RUDOLuaCall& call, const char* method, std::initializer_list<float> values) {
    for (float v : values)
        if (!RUDOBox2DFinite(v)) {
            BadJointValueBox2D(call, method);
            return false;
        }
    return true;
}

// The next two numbers as a point × u.
b2Vec2 NextJointPointBox2D(RUDOLuaCall& call, float u) {
    float x = call.Next(0.0f) * u, y = call.Next(0.0f) * u;
    return b2Vec2(x, y);
}

template <class J>
J* AttachJointBox2D(RUDOBox2DWorld& self, RUDOLuaCall& call, const b2JointDef& def) {
    J* joint = new J;
    self.AttachJoint(joint, def);
    call.Return(static_cast<RUDOLuaObject*>(joint));
    return joint;
}

bool CanGearBox2D(RUDOBox2DWorld& self, RUDOBox2DJoint* joint) {
    b2JointType type = joint->mJoint->GetType();
    return joint->mWorld == &self && (type == e_revoluteJoint || type == e_prismaticJoint);
}

}  // namespace

void RUDOBox2DAddJointFactories(RUDOLuaFaceOf<RUDOBox2DWorld>& face) {
    using W = RUDOBox2DWorld;
    face.Methods({
        {"addDistanceJoint", "UUUNNNN",
         [](W& self, RUDOLuaCall& call) {
             b2DistanceJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addDistanceJoint", def.bodyA, def.bodyB))
                 return;
             float u = self.GetUnitsToMeters();
             b2Vec2 a = NextJointPointBox2D(call, u), b = NextJointPointBox2D(call, u);
             float frequency = call.Next(0.0f), ratio = call.Next(0.0f);
             if (!FiniteJointArgsBox2D(call, "addDistanceJoint", {a.x, a.y, b.x, b.y, frequency, ratio})) return;
             def.Initialize(def.bodyA, def.bodyB, a, b);
             def.collideConnected = call.Next(false);
             auto* joint = AttachJointBox2D<RUDOBox2DDistanceJoint>(self, call, def);
             joint->SetSpring(frequency, ratio);
         }},
        {"addFrictionJoint", "UUUNN",
         [](W& self, RUDOLuaCall& call) {
             b2FrictionJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addFrictionJoint", def.bodyA, def.bodyB))
                 return;
             float u = self.GetUnitsToMeters();
             b2Vec2 anchor = NextJointPointBox2D(call, u);
             def.maxForce = call.Next(0.0f) * u;
             def.maxTorque = call.Next(0.0f) * u * u;
             if (!FiniteJointArgsBox2D(call, "addFrictionJoint", {anchor.x, anchor.y, def.maxForce, def.maxTorque}))
                 return;
             def.Initialize(def.bodyA, def.bodyB, anchor);
             def.collideConnected = call.Next(false);
             AttachJointBox2D<RUDOBox2DFrictionJoint>(self, call, def);
         }},
        {"addGearJoint", "UUUN",
         [](W& self, RUDOLuaCall& call) {
             if (!JointUnlockedBox2D(self, call)) return;
             RUDOBox2DJoint* jointA = call.NextObject<RUDOBox2DJoint>();
             RUDOBox2DJoint* jointB = call.NextObject<RUDOBox2DJoint>();
             if (!jointA || !jointB) return;
             if (!jointA->mJoint || !jointB->mJoint) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_JOINT);
                 return;
             }
             b2GearJointDef def;
             def.joint1 = jointA->mJoint;
             def.joint2 = jointB->mJoint;
             def.bodyA = def.joint1->GetBodyA();
             def.bodyB = def.joint2->GetBodyB();
             // Box2D gears only revolute and prismatic joints, between two bodies.
             if (!CanGearBox2D(self, jointA) || !CanGearBox2D(self, jointB) || def.bodyA == def.bodyB) {
                 BadJointValueBox2D(call, "addGearJoint");
                 return;
             }
             def.ratio = call.Next(0.0f);
             if (!FiniteJointArgsBox2D(call, "addGearJoint", {def.ratio})) return;
             def.collideConnected = call.Next(false);
             auto* gear = AttachJointBox2D<RUDOBox2DGearJoint>(self, call, def);
             gear->mJointA.Set(gear, jointA);
             gear->mJointB.Set(gear, jointB);
         }},
        {"addMotorJoint", "UUU",
         [](W& self, RUDOLuaCall& call) {
             b2MotorJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addMotorJoint", def.bodyA, def.bodyB))
                 return;
             def.Initialize(def.bodyA, def.bodyB);
             def.collideConnected = call.Next(false);
             AttachJointBox2D<RUDOBox2DMotorJoint>(self, call, def);
         }},
        {"addMouseJoint", "UUUNNN",
         [](W& self, RUDOLuaCall& call) {
             b2MouseJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addMouseJoint", def.bodyA, def.bodyB))
                 return;
             float u = self.GetUnitsToMeters();
             def.target = NextJointPointBox2D(call, u);
             def.maxForce = call.Next(0.0f) * u;
             float frequency = call.Next(5.0f), ratio = call.Next(0.7f);
             if (!FiniteJointArgsBox2D(call, "addMouseJoint", {def.target.x, def.target.y, frequency, ratio})) return;
             // Box2D asserts a force of at least 0.
             if (!RUDOBox2DCheckRange(call, "addMouseJoint", def.maxForce)) return;
             def.collideConnected = call.Next(false);
             auto* joint = AttachJointBox2D<RUDOBox2DMouseJoint>(self, call, def);
             joint->SetSpring(frequency, ratio);
         }},
        {"addPrismaticJoint", "UUUNNNN",
         [](W& self, RUDOLuaCall& call) {
             b2PrismaticJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addPrismaticJoint", def.bodyA, def.bodyB))
                 return;
             b2Vec2 anchor = NextJointPointBox2D(call, self.GetUnitsToMeters());
             b2Vec2 axis = NextJointPointBox2D(call, 1.0f);
             if (!FiniteJointArgsBox2D(call, "addPrismaticJoint", {anchor.x, anchor.y, axis.x, axis.y})) return;
             def.Initialize(def.bodyA, def.bodyB, anchor, axis);
             def.collideConnected = call.Next(false);
             AttachJointBox2D<RUDOBox2DPrismaticJoint>(self, call, def);
         }},
        {"addPulleyJoint", "UUUNNNNNNNNNNN",
         [](W& self, RUDOLuaCall& call) {
             b2PulleyJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addPulleyJoint", def.bodyA, def.bodyB))
                 return;
             float u = self.GetUnitsToMeters();
             b2Vec2 groundA = NextJointPointBox2D(call, u), groundB = NextJointPointBox2D(call, u);
             b2Vec2 a = NextJointPointBox2D(call, u), b = NextJointPointBox2D(call, u);
             float ratio = call.Next(0.0f);
             float lengthA = call.Next(0.0f) * u, lengthB = call.Next(0.0f) * u;
             if (!FiniteJointArgsBox2D(
                     call, "addPulleyJoint",
                     {groundA.x, groundA.y, groundB.x, groundB.y, a.x, a.y, b.x, b.y, lengthA, lengthB}))
                 return;
             // Box2D asserts a ratio above its epsilon.
             if (!(ratio > b2_epsilon) || !RUDOBox2DFinite(ratio)) {
                 BadJointValueBox2D(call, "addPulleyJoint");
                 return;
             }
             def.Initialize(def.bodyA, def.bodyB, groundA, groundB, a, b, ratio);
             def.lengthA = lengthA;
             def.lengthB = lengthB;
             def.collideConnected = call.Next(false);
             AttachJointBox2D<RUDOBox2DPulleyJoint>(self, call, def);
         }},
        {"addRevoluteJoint", "UUUNN",
         [](W& self, RUDOLuaCall& call) {
             b2RevoluteJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addRevoluteJoint", def.bodyA, def.bodyB))
                 return;
             b2Vec2 anchor = NextJointPointBox2D(call, self.GetUnitsToMeters());
             if (!FiniteJointArgsBox2D(call, "addRevoluteJoint", {anchor.x, anchor.y})) return;
             def.Initialize(def.bodyA, def.bodyB, anchor);
             def.collideConnected = call.Next(false);
             AttachJointBox2D<RUDOBox2DRevoluteJoint>(self, call, def);
         }},
        {"addRevoluteJointLocal", "UUUNNNN",
         [](W& self, RUDOLuaCall& call) {
             b2RevoluteJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addRevoluteJointLocal", def.bodyA, def.bodyB))
                 return;
             float u = self.GetUnitsToMeters();
             def.localAnchorA = NextJointPointBox2D(call, u);
             def.localAnchorB = NextJointPointBox2D(call, u);
             if (!FiniteJointArgsBox2D(
                     call, "addRevoluteJointLocal",
                     {def.localAnchorA.x, def.localAnchorA.y, def.localAnchorB.x, def.localAnchorB.y}))
                 return;
             def.referenceAngle = 0.0f;
             def.collideConnected = false;
             AttachJointBox2D<RUDOBox2DRevoluteJoint>(self, call, def);
         }},
        {"addRopeJoint", "UUU",
         [](W& self, RUDOLuaCall& call) {
             b2DistanceJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addRopeJoint", def.bodyA, def.bodyB))
                 return;
             float u = self.GetUnitsToMeters();
             float maxLength = call.Next(1.0f) * u;
             b2Vec2 a = NextJointPointBox2D(call, u), b = NextJointPointBox2D(call, u);
             if (!FiniteJointArgsBox2D(call, "addRopeJoint", {maxLength, a.x, a.y, b.x, b.y})) return;
             def.localAnchorA = def.bodyA->GetLocalPoint(a);
             def.localAnchorB = def.bodyB->GetLocalPoint(b);
             // No spring; slack down to Box2D's least length.
             def.length = maxLength;
             def.minLength = 0.0f;
             def.maxLength = maxLength;
             def.stiffness = 0.0f;
             def.damping = 0.0f;
             def.collideConnected = call.Next(false);
             AttachJointBox2D<RUDOBox2DRopeJoint>(self, call, def);
         }},
        {"addWeldJoint", "UUUNN",
         [](W& self, RUDOLuaCall& call) {
             b2WeldJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addWeldJoint", def.bodyA, def.bodyB))
                 return;
             b2Vec2 anchor = NextJointPointBox2D(call, self.GetUnitsToMeters());
             float frequency = call.Next(0.0f), ratio = call.Next(0.0f);
             if (!FiniteJointArgsBox2D(call, "addWeldJoint", {anchor.x, anchor.y, frequency, ratio})) return;
             def.Initialize(def.bodyA, def.bodyB, anchor);
             def.collideConnected = call.Next(false);
             auto* joint = AttachJointBox2D<RUDOBox2DWeldJoint>(self, call, def);
             joint->SetSpring(frequency, ratio);
         }},
        {"addWheelJoint", "UUUNNNN",
         [](W& self, RUDOLuaCall& call) {
             b2WheelJointDef def;
             if (!JointUnlockedBox2D(self, call) ||
                 !ReadJointBodiesBox2D(self, call, "addWheelJoint", def.bodyA, def.bodyB))
                 return;
             b2Vec2 anchor = NextJointPointBox2D(call, self.GetUnitsToMeters());
             b2Vec2 axis = NextJointPointBox2D(call, 1.0f);
             if (!FiniteJointArgsBox2D(call, "addWheelJoint", {anchor.x, anchor.y, axis.x, axis.y})) return;
             def.Initialize(def.bodyA, def.bodyB, anchor, axis);
             def.collideConnected = call.Next(false);
             auto* joint = AttachJointBox2D<RUDOBox2DWheelJoint>(self, call, def);
             joint->ApplySpring();
         }},
    });
}
