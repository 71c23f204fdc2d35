/*
 * Ties a script joint to its Box2D joint by a pointer each way, and undoes that tie. SetJoint
 * writes both pointers, Clear drops the body holds and then both pointers, and Destroy removes
 * dependent gears, clears, and only then frees the Box2D joint. RUDOBox2DSpring turns a frequency
 * and ratio into the stiffness and damping that the spring classes pass on.
 */
#include "rudo-box2d/RUDOBox2DJoint.h"

#include <cmath>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-sim/RUDOSim.h"

RUDOBox2DJoint::~RUDOBox2DJoint() {
    // Otherwise FromB2 would return a wrapper that is gone.
    if (mJoint) mJoint->GetUserData().pointer = 0;
}

void RUDOBox2DJoint::SetJoint(b2Joint* joint) {
    mJoint = joint;
    if (joint) joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void RUDOBox2DJoint::Clear() {
    if (b2Joint* joint = mJoint) {
        // Releasing a body this joint does not hold (the gear's) does nothing.
        LuaRelease(RUDOBox2DBody::FromB2(joint->GetBodyA()));
        LuaRelease(RUDOBox2DBody::FromB2(joint->GetBodyB()));
        joint->GetUserData().pointer = 0;
    }
    mJoint = nullptr;
    mWorld = nullptr;
}

void RUDOBox2DJoint::Destroy() {
    // Copied first because Clear nulls both members; a detached joint has nothing to free.
    b2Joint* joint = mJoint;
    RUDOBox2DWorld* world = mWorld;
    // A gear coupling this joint would keep reading it.
    if (joint && world) world->DestroyGearsOf(nullptr, joint);
    // Clear reads the Box2D joint's bodies: before the joint is freed.
    Clear();
    if (joint && world) world->GetB2World()->DestroyJoint(joint);
}

float RUDOBox2DJoint::GetInvTimeStep() {
    RUDOSim* sim = RUDOSim::Get();
    double step = sim ? sim->mStep : 1.0 / RUDOSim::DEFAULT_STEPS_PER_SECOND;
    return static_cast<float>(1.0 / step);
}

void RUDOBox2DSpring(const b2Joint* joint, float frequency, float ratio, bool angular, float& stiffness,
                     float& damping) {
    stiffness = 0.0f;
    damping = 0.0f;
    if (!(frequency > 0.0f) || !joint) return;
    const b2Body* a = const_cast<b2Joint*>(joint)->GetBodyA();
    const b2Body* b = const_cast<b2Joint*>(joint)->GetBodyB();
    if (angular) b2AngularStiffness(stiffness, damping, frequency, ratio, a, b);
    else b2LinearStiffness(stiffness, damping, frequency, ratio, a, b);
    // The negated tests catch NaN as well; a negative ratio, for instance, gives negative damping,
    // which becomes 0.
    if (!(stiffness >= 0.0f) || !std::isfinite(stiffness)) stiffness = 0.0f;
    if (!(damping >= 0.0f) || !std::isfinite(damping)) damping = 0.0f;
}
