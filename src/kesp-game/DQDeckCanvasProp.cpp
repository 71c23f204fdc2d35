#include "kesp-game/DQDeckCanvasProp.h"

#include <cmath>

#include "kesp-game/DQPropRenderTransform.h"

float DQDeckCanvasProp::RoundDown(float v, float step) {
    // As for the render transform: no grid below a positive step.
    if (DQPropRenderTransform::sForceStepOne || !(step > 0.0f)) return std::floor(v);
    return std::floor(v * step) / step;
}

void DQDeckCanvasProp::BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) {
    DQPropRenderTransform::BuildScaleRotate(*this, out);
    out.m[9] = RoundDown(mLoc.x, mRoundStep);
    out.m[10] = RoundDown(mLoc.y + mLoc.z, mRoundStep);
    out.m[11] = -mLoc.y;
}
