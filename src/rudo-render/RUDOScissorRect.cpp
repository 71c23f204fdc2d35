#include "rudo-render/RUDOScissorRect.h"

#include <algorithm>

#include "rudo-gfx/RUDOViewProj.h"
#include "rudo-gfx/RUDOViewport.h"

RUDOScissorRect::RUDOScissorRect() {
    JB_RTTI_INIT(RUDOTransform);
    mRect.xMin = mRect.xMax = mRect.yMin = mRect.yMax = 0.0f;
}

RUDOScissorRect::~RUDOScissorRect() { mParentScissor.Set(this, nullptr); }

bool RUDOScissorRect::SetParentScissor(RUDOScissorRect* parent) {
    for (RUDOScissorRect* at = parent; at; at = at->mParentScissor.Get())
        if (at == this) return false;
    mParentScissor.Set(this, parent);
    return true;
}

JBMetaRect<float> RUDOScissorRect::GetScissorRect(const JBMatrix4x4& worldToWnd) const {
    const float corners[4][2] = {
        {mRect.xMin, mRect.yMin}, {mRect.xMin, mRect.yMax}, {mRect.xMax, mRect.yMax}, {mRect.xMax, mRect.yMin}};
    JBMatrix4x4 c = RUDOViewMath::Mul(RUDOViewProj::AffineToMtx(GetLocalToWorldMtx()), worldToWnd);
    JBMetaRect<float> out;
    for (int i = 0; i < 4; ++i) {
        float v[4] = {corners[i][0], corners[i][1], 0.0f, 1.0f};
        c.Transform(v);
        float x = v[0] / v[3], y = v[1] / v[3];
        if (i == 0) {
            out.xMin = out.xMax = x;
            out.yMin = out.yMax = y;
        } else {
            out.xMin = std::min(out.xMin, x);
            out.xMax = std::max(out.xMax, x);
            out.yMin = std::min(out.yMin, y);
            out.yMax = std::max(out.yMax, y);
        }
    }
    if (const RUDOScissorRect* parent = mParentScissor.Get()) {
        JBMetaRect<float> q = parent->GetScissorRect(worldToWnd);
        auto clampInto = [](float v, float lo, float hi) { return std::min(std::max(v, lo), hi); };
        out.xMin = clampInto(out.xMin, q.xMin, q.xMax);
        out.xMax = clampInto(out.xMax, q.xMin, q.xMax);
        out.yMin = clampInto(out.yMin, q.yMin, q.yMax);
        out.yMax = clampInto(out.yMax, q.yMin, q.yMax);
    }
    return out;
}
