// The world's joint factories: each takes its bodies (the gear: its
// joints) and values in the world's units, refuses what Box2D would assert
// on (a locked world, bodies without Box2D body, of another world or one
// body twice, values that are not finite), fills Box2D's definition and
// attaches the new joint.
#include <initializer_list>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

using Refusal = RUDOBox2DRefusal;

namespace {

// The Box2D bodies of two wrappers this world may join.
Refusal JointBodiesBox2D(const RUDOBox2DWorld& world, RUDOBox2DBody* a, RUDOBox2DBody* b, b2JointDef& def) {
    // The order of the tests decides which refusal the caller sees: a locked world answers LOCKED
    // even when a body is null as well. The wrappers are looked into only after the null test.
    if (world.IsLocked()) return Refusal::LOCKED;
    // A null wrapper has its own result, apart from BAD_VALUE. The script rows end before this
    // point when a body was not read, so only other callers get here with null.
    if (!a || !b) return Refusal::QUIET;
    if (!a->mBody || !b->mBody) return Refusal::MISSING_BODY;
    // Box2D asserts on a joint from a body to itself, and a joint may not span two worlds. The
    // definition gets its bodies only after this last test, so a refusal leaves it without them.
    if (a->mWorld != &world || b->mWorld != &world || a == b) return Refusal::BAD_VALUE;
    def.bodyA = a->mBody;
    def.bodyB = b->mBody;
    return Refusal::NONE;
}

// Callers pass lengths and forces after scaling, since the product is what Box2D receives: 1e38 is
// a finite float, but scaled by 100 it becomes infinite and is refused.
bool AllFiniteBox2D(std::initializer_list<float> values) {
    for (float v : values)
        if (!RUDOBox2DFinite(v)) return false;
    return true;
}

// `u` is meters per world unit: with 0.01, the point (300, 200) becomes (3, 2).
b2Vec2 ScaledBox2D(b2Vec2 p, float u) { return b2Vec2(p.x * u, p.y * u); }

// The last step of each factory, reached once no refusal is left, so `why` becomes NONE here.
// `def` must be the complete definition of the kind `J` wraps: Box2D reads its type and casts the
// base reference back to that kind. AttachJoint makes the world hold the new wrapper, so the
// pointer returned is not the caller's to delete.
template <class J>
J* AttachBox2D(RUDOBox2DWorld& world, const b2JointDef& def, Refusal& why) {
    why = Refusal::NONE;
    J* joint = new J;
    world.AttachJoint(joint, def);
    return joint;
}

// Reads through `mJoint`, so the caller must have ruled out a null one first.
bool CanGearBox2D(const RUDOBox2DWorld& world, RUDOBox2DJoint* joint) {
    b2JointType type = joint->mJoint->GetType();
    return joint->mWorld == &world && (type == e_revoluteJoint || type == e_prismaticJoint);
}

}  // namespace

// Initialize turns the world anchors into body-local ones and takes their present distance as the
// length.
RUDOBox2DDistanceJoint* RUDOBox2DWorld::AddDistanceJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchorA,
                                                         b2Vec2 anchorB, float frequency, float ratio, bool collide,
                                                         Refusal& why) {
    b2DistanceJointDef def;
    // The helper stores the Box2D bodies in `def`, which is why Initialize is later handed the
    // definition's own bodies.
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    float u = GetUnitsToMeters();
    b2Vec2 pa = ScaledBox2D(anchorA, u), pb = ScaledBox2D(anchorB, u);
    // The comma expression sets `why` and then yields the null that is returned. Frequency and
    // ratio are tested here although they are used last, because after AttachBox2D the joint
    // already exists and could not simply be refused.
    if (!AllFiniteBox2D({pa.x, pa.y, pb.x, pb.y, frequency, ratio})) return (why = Refusal::BAD_VALUE), nullptr;
    def.Initialize(def.bodyA, def.bodyB, pa, pb);
    def.collideConnected = collide;
    auto* joint = AttachBox2D<RUDOBox2DDistanceJoint>(*this, def, why);
    // Must follow the attachment: the wrapper has its Box2D joint and its world only from
    // AttachJoint on.
    joint->SetSpring(frequency, ratio);
    return joint;
}

RUDOBox2DFrictionJoint* RUDOBox2DWorld::AddFrictionJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor,
                                                         float maxForce, float maxTorque, bool collide, Refusal& why) {
    b2FrictionJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    float u = GetUnitsToMeters();
    b2Vec2 p = ScaledBox2D(anchor, u);
    // Force contains one length and torque two, hence `u` once and squared. With `u` at 0.01, a
    // force of 500 becomes 5 and a torque of 20000 becomes 2.
    def.maxForce = maxForce * u;
    def.maxTorque = maxTorque * u * u;
    if (!AllFiniteBox2D({p.x, p.y, def.maxForce, def.maxTorque})) return (why = Refusal::BAD_VALUE), nullptr;
    def.Initialize(def.bodyA, def.bodyB, p);
    def.collideConnected = collide;
    return AttachBox2D<RUDOBox2DFrictionJoint>(*this, def, why);
}

// Does its own checks instead of using JointBodiesBox2D, since the bodies come from the joints.
// Both `mJoint` pointers must be tested before the definition and CanGearBox2D read through them.
RUDOBox2DGearJoint* RUDOBox2DWorld::AddGearJoint(RUDOBox2DJoint* a, RUDOBox2DJoint* b, float ratio, bool collide,
                                                 Refusal& why) {
    if (IsLocked()) return (why = Refusal::LOCKED), nullptr;
    if (!a || !b) return (why = Refusal::QUIET), nullptr;
    if (!a->mJoint || !b->mJoint) return (why = Refusal::MISSING_JOINT), nullptr;
    b2GearJointDef def;
    def.joint1 = a->mJoint;
    def.joint2 = b->mJoint;
    // Takes the first body of `a` and the second of `b`, and the test below refuses the gear when
    // they are the same. Joints (P, Q) and (R, P) are refused, while (P, Q) and (P, R) pass.
    def.bodyA = def.joint1->GetBodyA();
    def.bodyB = def.joint2->GetBodyB();
    // Box2D gears only revolute and prismatic joints, between two bodies.
    if (!CanGearBox2D(*this, a) || !CanGearBox2D(*this, b) || def.bodyA == def.bodyB || !RUDOBox2DFinite(ratio))
        return (why = Refusal::BAD_VALUE), nullptr;
    def.ratio = ratio;
    def.collideConnected = collide;
    auto* gear = AttachBox2D<RUDOBox2DGearJoint>(*this, def, why);
    // AttachJoint retains no bodies for a gear; the gear is tied to its two joints here instead.
    gear->mJointA.Set(gear, a);
    gear->mJointB.Set(gear, b);
    return gear;
}

// There are no numbers to test: Initialize takes the bodies' present offset and angle as the
// target.
RUDOBox2DMotorJoint* RUDOBox2DWorld::AddMotorJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, bool collide, Refusal& why) {
    b2MotorJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    def.Initialize(def.bodyA, def.bodyB);
    def.collideConnected = collide;
    return AttachBox2D<RUDOBox2DMotorJoint>(*this, def, why);
}

RUDOBox2DMouseJoint* RUDOBox2DWorld::AddMouseJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 target, float maxForce,
                                                   float frequency, float ratio, bool collide, Refusal& why) {
    b2MouseJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    float u = GetUnitsToMeters();
    // Box2D also takes this point as the place where body B is gripped, so the target at creation
    // decides where the pull acts.
    def.target = ScaledBox2D(target, u);
    // The negated comparison below also refuses NaN, for which every ordered comparison is false.
    def.maxForce = maxForce * u;
    // Box2D asserts a force of at least 0.
    if (!AllFiniteBox2D({def.target.x, def.target.y, frequency, ratio, def.maxForce}) || !(def.maxForce >= 0.0f))
        return (why = Refusal::BAD_VALUE), nullptr;
    def.collideConnected = collide;
    auto* joint = AttachBox2D<RUDOBox2DMouseJoint>(*this, def, why);
    joint->SetSpring(frequency, ratio);
    return joint;
}

RUDOBox2DPrismaticJoint* RUDOBox2DWorld::AddPrismaticJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor,
                                                           b2Vec2 axis, bool collide, Refusal& why) {
    b2PrismaticJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    b2Vec2 p = ScaledBox2D(anchor, GetUnitsToMeters());
    if (!AllFiniteBox2D({p.x, p.y, axis.x, axis.y})) return (why = Refusal::BAD_VALUE), nullptr;
    // The axis is a direction, so it is passed unscaled. Initialize converts it to body A's frame
    // and records the present relative angle as the joint's zero.
    def.Initialize(def.bodyA, def.bodyB, p, axis);
    def.collideConnected = collide;
    return AttachBox2D<RUDOBox2DPrismaticJoint>(*this, def, why);
}

RUDOBox2DPulleyJoint* RUDOBox2DWorld::AddPulleyJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 groundA, b2Vec2 groundB,
                                                     b2Vec2 anchorA, b2Vec2 anchorB, float ratio, float lengthA,
                                                     float lengthB, bool collide, Refusal& why) {
    b2PulleyJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    float u = GetUnitsToMeters();
    b2Vec2 ga = ScaledBox2D(groundA, u), gb = ScaledBox2D(groundB, u);
    b2Vec2 pa = ScaledBox2D(anchorA, u), pb = ScaledBox2D(anchorB, u);
    lengthA *= u;
    lengthB *= u;
    if (!AllFiniteBox2D({ga.x, ga.y, gb.x, gb.y, pa.x, pa.y, pb.x, pb.y, lengthA, lengthB}))
        return (why = Refusal::BAD_VALUE), nullptr;
    // Box2D asserts a ratio above its epsilon.
    if (!(ratio > b2_epsilon) || !RUDOBox2DFinite(ratio)) return (why = Refusal::BAD_VALUE), nullptr;
    // Initialize asserts on the ratio, so the test must come first. It also fills both lengths
    // from the present distances, so the caller's lengths must be written after it. Box2D keeps
    // lengthA + ratio * lengthB constant: with 4, 2 and 3 that is 10, so when side A grows to 6,
    // side B shrinks to 2.
    def.Initialize(def.bodyA, def.bodyB, ga, gb, pa, pb, ratio);
    def.lengthA = lengthA;
    def.lengthB = lengthB;
    def.collideConnected = collide;
    return AttachBox2D<RUDOBox2DPulleyJoint>(*this, def, why);
}

RUDOBox2DRevoluteJoint* RUDOBox2DWorld::AddRevoluteJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor,
                                                         bool collide, Refusal& why) {
    b2RevoluteJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    b2Vec2 p = ScaledBox2D(anchor, GetUnitsToMeters());
    if (!AllFiniteBox2D({p.x, p.y})) return (why = Refusal::BAD_VALUE), nullptr;
    // Both bodies get the same world point as anchor, each in its own frame.
    def.Initialize(def.bodyA, def.bodyB, p);
    def.collideConnected = collide;
    return AttachBox2D<RUDOBox2DRevoluteJoint>(*this, def, why);
}

RUDOBox2DRevoluteJoint* RUDOBox2DWorld::AddRevoluteJointLocal(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 localA,
                                                              b2Vec2 localB, Refusal& why) {
    b2RevoluteJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    float u = GetUnitsToMeters();
    // Initialize is not used, as it expects one world point; these anchors are already in the
    // bodies' frames and only need scaling.
    def.localAnchorA = ScaledBox2D(localA, u);
    def.localAnchorB = ScaledBox2D(localB, u);
    if (!AllFiniteBox2D({def.localAnchorA.x, def.localAnchorA.y, def.localAnchorB.x, def.localAnchorB.y}))
        return (why = Refusal::BAD_VALUE), nullptr;
    // The joint angle is B's angle minus A's minus this reference. With A at 0.5 and B at 0.2 it
    // reads -0.3, where a joint made by AddRevoluteJoint would start at 0.
    def.referenceAngle = 0.0f;
    def.collideConnected = false;
    return AttachBox2D<RUDOBox2DRevoluteJoint>(*this, def, why);
}

// The rope is a Box2D distance joint with only an upper limit at work. The anchors are converted
// by hand because Initialize would also set the lengths from the present distance.
RUDOBox2DRopeJoint* RUDOBox2DWorld::AddRopeJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, float maxLength, b2Vec2 anchorA,
                                                 b2Vec2 anchorB, bool collide, Refusal& why) {
    b2DistanceJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    float u = GetUnitsToMeters();
    maxLength *= u;
    b2Vec2 pa = ScaledBox2D(anchorA, u), pb = ScaledBox2D(anchorB, u);
    if (!AllFiniteBox2D({maxLength, pa.x, pa.y, pb.x, pb.y})) return (why = Refusal::BAD_VALUE), nullptr;
    def.localAnchorA = def.bodyA->GetLocalPoint(pa);
    def.localAnchorB = def.bodyB->GetLocalPoint(pb);
    // No spring; slack down to Box2D's least length.
    def.length = maxLength;
    // The gap between least and greatest length is what makes it a rope; equal values would make a
    // rigid rod. With `u` at 0.01, a maxLength of 300 lets the anchors move up to 3 meters apart
    // before it pulls.
    def.minLength = 0.0f;
    def.maxLength = maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    return AttachBox2D<RUDOBox2DRopeJoint>(*this, def, why);
}

RUDOBox2DWeldJoint* RUDOBox2DWorld::AddWeldJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, float frequency,
                                                 float ratio, bool collide, Refusal& why) {
    b2WeldJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    b2Vec2 p = ScaledBox2D(anchor, GetUnitsToMeters());
    if (!AllFiniteBox2D({p.x, p.y, frequency, ratio})) return (why = Refusal::BAD_VALUE), nullptr;
    // The present relative angle is recorded too, so the bodies are welded as they stand and not
    // turned into line.
    def.Initialize(def.bodyA, def.bodyB, p);
    def.collideConnected = collide;
    auto* joint = AttachBox2D<RUDOBox2DWeldJoint>(*this, def, why);
    joint->SetSpring(frequency, ratio);
    return joint;
}

RUDOBox2DWheelJoint* RUDOBox2DWorld::AddWheelJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, b2Vec2 axis,
                                                   bool collide, Refusal& why) {
    b2WheelJointDef def;
    if ((why = JointBodiesBox2D(*this, a, b, def)) != Refusal::NONE) return nullptr;
    b2Vec2 p = ScaledBox2D(anchor, GetUnitsToMeters());
    if (!AllFiniteBox2D({p.x, p.y, axis.x, axis.y})) return (why = Refusal::BAD_VALUE), nullptr;
    def.Initialize(def.bodyA, def.bodyB, p, axis);
    def.collideConnected = collide;
    auto* joint = AttachBox2D<RUDOBox2DWheelJoint>(*this, def, why);
    // Takes no values from the caller, but like SetSpring elsewhere it comes after the attachment,
    // when the wrapper has its Box2D joint.
    joint->ApplySpring();
    return joint;
}
