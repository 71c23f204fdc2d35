// The world's side of joints: attaching a new joint, queuing its
// destruction, and removing the gear joints that would outlive a joint
// they couple.
#include <vector>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DJoint.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

RUDOBox2DJoint* RUDOBox2DWorld::AttachJoint(RUDOBox2DJoint* joint, const b2JointDef& def) {
    joint->SetJoint(mWorld->CreateJoint(&def));
    joint->mWorld = this;
    if (def.type != e_gearJoint) {
        joint->LuaRetain(RUDOBox2DBody::FromB2(def.bodyA));
        joint->LuaRetain(RUDOBox2DBody::FromB2(def.bodyB));
    }
    LuaRetain(joint);
    return joint;
}

void RUDOBox2DWorld::ScheduleDestruction(RUDOBox2DJoint* joint) {
    if (joint->mWorld && !joint->mDestroyPending) {
        joint->mNextPending = mPendingJoints;
        mPendingJoints = joint;
        joint->mDestroyPending = true;
        joint->Retain();
    }
    DestroyPending();
}

namespace {

bool CouplesBox2D(b2Joint* coupled, b2Body* body, b2Joint* joint) {
    return coupled == joint || (body && (coupled->GetBodyA() == body || coupled->GetBodyB() == body));
}

}  // namespace

void RUDOBox2DWorld::DestroyGearsOf(b2Body* body, b2Joint* joint) {
    // Gathered first: destroying a gear changes the lists being walked.
    std::vector<b2Joint*> gears;
    for (b2Joint* j = mWorld->GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() != e_gearJoint) continue;
        b2GearJoint* gear = static_cast<b2GearJoint*>(j);
        if (CouplesBox2D(gear->GetJoint1(), body, joint) || CouplesBox2D(gear->GetJoint2(), body, joint))
            gears.push_back(j);
    }
    for (b2Joint* gear : gears) {
        RUDOBox2DJoint* wrapper = RUDOBox2DJoint::FromB2(gear);
        if (wrapper && wrapper->mWorld) {
            wrapper->Destroy();
            LuaRelease(wrapper);
        } else {
            mWorld->DestroyJoint(gear);
        }
    }
}
