/*
 * Fires an event when a watched transform has changed enough, judged by how far one probe point
 * has moved since the last event or since the target was set.
 */
#include "rudo-sim/RUDOTransformListener.h"

RUDOTransformListener::RUDOTransformListener() { JB_RTTI_INIT(RUDONode); }

RUDOTransformListener::~RUDOTransformListener() {
    // The node's destructor removes the link to the target.
    mTarget.Set(this, nullptr);
}

// Maps the local point (10, 10, 10), which lies off the origin so that scaling shows too: identity
// gives (10, 10, 10), a scale of 2 gives (20, 20, 20).
JBMetaVec3D<float> RUDOTransformListener::Probe(const RUDOTransformBase& target) {
    const float* m = target.GetLocalToWorldMtx().m;
    return {10.0f * m[0] + 10.0f * m[3] + 10.0f * m[6] + m[9], 10.0f * m[1] + 10.0f * m[4] + 10.0f * m[7] + m[10],
            10.0f * m[2] + 10.0f * m[5] + 10.0f * m[8] + m[11]};
}

void RUDOTransformListener::SetTarget(RUDOTransformBase* target, bool force) {
    if (RUDOTransformBase* old = mTarget.Get()) ClearNodeLink(old);
    mTarget.Set(this, target);
    if (!target) return;
    SetNodeLink(target);
    if (force) {
        // Squaring a difference this large overflows to infinity, so the next Update exceeds any
        // finite mEpsilon.
        mLastProbe = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    } else {
        mLastProbe = Probe(*target);
    }
}

void RUDOTransformListener::Update() {
    RUDOTransformBase* target = mTarget.Get();
    if (!target) return;
    JBMetaVec3D<float> p = Probe(*target);
    float dx = p.x - mLastProbe.x, dy = p.y - mLastProbe.y, dz = p.z - mLastProbe.z;
    float d2 = dx * dx + dy * dy + dz * dz;
    // mEpsilon is a squared distance: 0.01 tolerates a move of about 0.1. The probe is stored only
    // on firing, so slow drift adds up.
    if (d2 > mEpsilon) {
        mLastProbe = p;
        FireListenerWithSelf(EVENT_TRANSFORM_CHANGED);
    }
}
