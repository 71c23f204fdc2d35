/*
 * Builds a prop's matrix from its logic transform and its own settings. Scale and rotation are
 * combined first and the snapped translation is written over the result last, so neither a synced
 * matrix nor the floor tilt shifts the position. The whole-unit switch and the offset counter are
 * shared by all props.
 */
#include "kesp-game/DQPropRenderTransform.h"

#include <cmath>

bool DQPropRenderTransform::sForceStepOne = false;
uint32_t DQPropRenderTransform::sZFracCounter = 0;

float DQPropRenderTransform::RoundHalfUp(float v, float step) {
    // A step of 0 or below has no grid to snap to (the division would give
    // infinities and NaNs): it snaps to whole units like step 1.
    if (sForceStepOne || !(step > 0.0f)) return std::floor(v + 0.5f);
    // With step 2, 1.3 becomes floor(3.1) / 2 = 1.5.
    return std::floor(v * step + 0.5f) / step;
}

void DQPropRenderTransform::BuildScaleRotate(const RUDOTransform& t, JBMetaAffine3D<float>& out) {
    const float toRadians = 0.017453292f;
    const JBMetaVec3D<float> rot = t.GetRot();
    const JBMetaVec3D<float> scl = t.GetScl();
    out.ScaleRotateTranslate(scl.x, scl.y, scl.z, WrapDegrees(rot.x) * toRadians, WrapDegrees(rot.y) * toRadians,
                             WrapDegrees(rot.z) * toRadians, 0.0f, 0.0f, 0.0f);
}

void DQPropRenderTransform::BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) {
    RUDOTransformBase* logic = mLogicTransform.Get();
    if (!logic) return;
    const JBMetaAffine3D<float> l = logic->GetLocalToWorldMtx();
    JBMetaAffine3D<float> r;
    BuildScaleRotate(*this, r);
    JBMetaAffine3D<float> s;
    if (mSyncRot) s = l;
    else s.Ident();
    JBMetaAffine3D<float>::Multiply(out, r, s);
    if (mFloorViewMode) {
        JBMetaAffine3D<float> floor;
        floor.ScaleRotateTranslate(1.0f, 1.414f, 1.0f, -0.7853982f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        JBMetaAffine3D<float>::Multiply(out, out, floor);
    }
    const float x = l.m[9] + mLoc.x;
    const float y = l.m[10] + l.m[11] + mLoc.y;
    const float z = mLoc.z - l.m[10];
    out.m[9] = RoundHalfUp(x, mRoundStep);
    out.m[10] = RoundHalfUp(y, mRoundStep);
    // The offset is added after rounding, as a grid of 0.5 would swallow a value of at most 0.1.
    out.m[11] = RoundHalfUp(z, mRoundStep) + mZFrac;
}

void DQPropRenderTransform::SetLogicTransform(RUDOTransformBase* logic) {
    // Null keeps the current logic transform and its link.
    if (!logic) return;
    mLogicTransform.Set(this, logic);
    SetNodeLink(logic);
}

void DQPropRenderTransform::UseZFrac(bool on) {
    if (!on) {
        mZFrac = 0.0f;
        return;
    }
    // Counter 0 gives 0.001, 99 gives 0.1 and 100 starts over at 0.001.
    mZFrac = static_cast<float>(sZFracCounter % 100u + 1u) / 100.0f * 0.1f;
    ++sZFracCounter;
}
