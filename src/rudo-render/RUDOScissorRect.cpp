/*
 * Turns a node's local rectangle into an axis-aligned window rectangle and narrows it by its chain
 * of parents. The live node recurses up its parent links on each query, while the copy flattens
 * the chain into matrices and rectangles first and later repeats the same arithmetic in a loop.
 * Both go through WindowRect and ClampInto, so a change there affects both.
 */
#include "rudo-render/RUDOScissorRect.h"

#include <algorithm>

#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-gfx/frame/RUDOViewport.h"

RUDOScissorRect::RUDOScissorRect() {
    JB_RTTI_INIT(RUDOTransform);
    mRect.xMin = mRect.xMax = mRect.yMin = mRect.yMax = 0.0f;
}

RUDOScissorRect::~RUDOScissorRect() { mParentScissor.Set(this, nullptr); }

// The walk starts at the parent itself, so a node offered as its own parent is refused too.
// Refusal leaves the old parent in place; null skips the walk and clears the link.
bool RUDOScissorRect::SetParentScissor(RUDOScissorRect* parent) {
    for (RUDOScissorRect* at = parent; at; at = at->mParentScissor.Get())
        if (at == this) return false;
    mParentScissor.Set(this, parent);
    return true;
}

JBMetaRect<float> RUDOScissorRect::WindowRect(const JBMetaAffine3D<float>& localToWorld,
                                              const JBMetaRect<float>& rect, const JBMatrix4x4& worldToWnd) {
    const float corners[4][2] = {
        {rect.xMin, rect.yMin}, {rect.xMin, rect.yMax}, {rect.xMax, rect.yMax}, {rect.xMax, rect.yMin}};
    JBMatrix4x4 c = RUDOViewMath::Mul(RUDOViewProj::AffineToMtx(localToWorld), worldToWnd);
    JBMetaRect<float> out;
    for (int i = 0; i < 4; ++i) {
        float v[4] = {corners[i][0], corners[i][1], 0.0f, 1.0f};
        c.Transform(v);
        float x = v[0] / v[3], y = v[1] / v[3];
        // The first corner seeds the bounds, so a box far from the origin isn't stretched to
        // include zero.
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
    return out;
}

// Disjoint rectangles collapse onto the nearer edge: x 10..20 into 0..5 gives 5..5, zero width.
void RUDOScissorRect::ClampInto(JBMetaRect<float>& out, const JBMetaRect<float>& q) {
    auto clampInto = [](float v, float lo, float hi) { return std::min(std::max(v, lo), hi); };
    out.xMin = clampInto(out.xMin, q.xMin, q.xMax);
    out.xMax = clampInto(out.xMax, q.xMin, q.xMax);
    out.yMin = clampInto(out.yMin, q.yMin, q.yMax);
    out.yMax = clampInto(out.yMax, q.yMin, q.yMax);
}

JBMetaRect<float> RUDOScissorRect::GetScissorRect(const JBMatrix4x4& worldToWnd) const {
    JBMetaRect<float> out = WindowRect(GetLocalToWorldMtx(), mRect, worldToWnd);
    if (const RUDOScissorRect* parent = mParentScissor.Get()) ClampInto(out, parent->GetScissorRect(worldToWnd));
    return out;
}

void RUDOScissorRectCopy::Take(const RUDOScissorRect* rect) {
    mChain.clear();
    // SetParentScissor refuses cycles: the chain ends.
    for (const RUDOScissorRect* at = rect; at; at = at->mParentScissor.Get())
        mChain.push_back(Link{at->GetLocalToWorldMtx(), at->mRect});
}

JBMetaRect<float> RUDOScissorRectCopy::GetScissorRect(const JBMatrix4x4& worldToWnd) const {
    JBMetaRect<float> out{0, 0, 0, 0};
    // From the chain's root down, each clamped into its parent's.
    for (size_t i = mChain.size(); i-- > 0;) {
        JBMetaRect<float> own = RUDOScissorRect::WindowRect(mChain[i].mLocalToWorld, mChain[i].mRect, worldToWnd);
        // The last link is the root, which has no parent to clamp it.
        if (i + 1 < mChain.size()) RUDOScissorRect::ClampInto(own, out);
        out = own;
    }
    return out;
}
