/*
 * Sets the defaults of a drawing style, keeps its transform and inverse in step, and turns a
 * contour into the outline of one side of a stroke. A stroke side takes two steps: ComputeJoins
 * fills one record per vertex, then OffsetOutline walks the records and emits the points of each
 * corner or cap, with AppendArc and GetArcSteps supplying the round ones. The records must all be
 * filled first, because a corner also reads the record before it. Counting and writing follow the
 * same path, so a pass without output gives the size needed by the pass with it.
 */
#include "rudo-vector/RUDOVectorStyle.h"

#include <cmath>

#include "jb-math/JBFloat.h"
#include "jb-math/JBInterpolate.h"

namespace {

using Vec = JBMetaVec2D<float>;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

Vec Unit(Vec v) {
    v.Norm();
    return v;
}

}  // namespace

//----------------------------------------------------------------------------
// The record

void RUDOVectorStyle::Init() {
    mFillStyle = FILL_SOLID;
    mFillColor.SetWhite();
    mLineStyle = LINE_NONE;
    mLineColor.SetWhite();
    mLineWidth = 1.0f;
    mStrokeStyle = STROKE_NONE;
    mStrokeColor.SetWhite();
    mStrokeWidth = 1.0f;
    mStrokeDepthBias = 0.0f;
    mJoinStyle = JOIN_MITER;
    mCapStyle = CAP_BUTT;
    mMiterLimit = 5.0f;
    mWindingRule = 0;
    mCircleResolution = 32;
    mExtrude = 0.0f;
    mZOffset = 0.0f;
    // A light with no x or y part means unlit: WriteWalls then leaves the walls in their plain
    // colour.
    mLightVec[0] = mLightVec[1] = mLightVec[2] = 0.0f;
    mLightColor.SetWhite();
    mLightCurve = JBInterpolate::LINEAR;
    mShadowColor.SetBlack();
    mShadowCurve = JBInterpolate::LINEAR;
    // The two matrices are a pair. Code that writes mDrawingToWorld directly has to call
    // UpdateInverse afterwards, as SetDrawingToWorld does.
    mDrawingToWorld.Ident();
    mWorldToDrawing.Ident();
    mFillExtraID = 0;
    mStrokeExtraID = 0;
    mMergeNormals = 0.0f;
}

// mMergeNormals is in degrees, so 60 gives 0.5. WriteWalls merges two wall normals when their dot
// product exceeds this value; the default of 0 degrees gives 1, which keeps every corner hard.
float RUDOVectorStyle::GetMergeCosine() const { return float(std::cos(mMergeNormals * 0.017453292519943295)); }

void RUDOVectorStyle::SetDrawingToWorld(const JBMetaAffine2D<float>& mtx) {
    mDrawingToWorld = mtx;
    UpdateInverse();
}

void RUDOVectorStyle::UpdateInverse() {
    const float* m = mDrawingToWorld.m;
    // The matrix maps x to m0*x + m2*y + m4 and y to m1*x + m3*y + m5. A scale by 2 with a move of
    // 10 in x has determinant 4, and its inverse is a scale by 0.5 with a move of -5.
    const float det = m[0] * m[3] - m[1] * m[2];
    if (det == 0.0f) {
        mWorldToDrawing = mDrawingToWorld;
        return;
    }
    mWorldToDrawing.Init(m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det,
                         (m[1] * m[4] - m[0] * m[5]) / det);
}

//----------------------------------------------------------------------------
// Join records

float RUDOVectorLineJoin::GetAngle(const Vec& v) {
    // Asin of |y| gives the angle within the first quadrant, and the signs of x and y then mirror
    // it into place. For (-0.6, -0.8) it is 0.927, then pi - 0.927 = 2.214, then 2 pi - 2.214 =
    // 4.069. The clamp keeps a y that rounding pushed past 1 inside the domain of Asin.
    float a = JBFloat::Asin(std::fabs(v.y) > 1.0f ? 1.0f : std::fabs(v.y));
    if (v.x < 0.0f) a = kPi - a;
    if (v.y < 0.0f) a = kTwoPi - a;
    return a;
}

void RUDOVectorLineJoin::ComputeJoins(RUDOVectorLineJoin* joins, const Vec* vertices, uint32_t count, bool open,
                                      bool forward, bool flip) {
    if (count == 0) return;
    // Reversing the order also reverses the edge directions computed below, so the same right-hand
    // normal falls on the other side of the path.
    for (uint32_t i = 0; i < count; ++i) joins[i].mVertex = vertices[forward ? i : count - 1 - i];
    const float s = flip ? -1.0f : 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        RUDOVectorLineJoin& j = joins[i];
        // The index wraps, so the last record gets the edge back to vertex 0. That is the closing
        // edge of a closed contour; for an open one the values are replaced below.
        j.mDirection = Unit(joins[(i + 1) % count].mVertex - j.mVertex);
        j.mNormal = Vec{j.mDirection.y, -j.mDirection.x} * s;
        j.mIsCap = false;
    }
    auto joinNormal = [s](const RUDOVectorLineJoin& p, RUDOVectorLineJoin& j) {
        // Exactly opposite normals add up to zero, which has no direction to normalise. The path
        // turns straight back there, so the corner is pushed along the incoming edge instead.
        if (p.mNormal.Dot(j.mNormal) > -1.0f) j.mJoinNormal = Unit(p.mNormal + j.mNormal);
        else j.mJoinNormal = p.mDirection * s;
    };
    if (open && count >= 2) {
        joins[0].mIsCap = true;
        joins[0].mJoinNormal = joins[0].mNormal;
        RUDOVectorLineJoin& last = joins[count - 1];
        last.mIsCap = true;
        // No edge leaves the last point of an open path, so it borrows the direction and normal of
        // the edge that arrives there.
        last.mDirection = joins[count - 2].mDirection;
        last.mNormal = joins[count - 2].mNormal;
        last.mJoinNormal = last.mNormal;
        for (uint32_t i = 1; i + 1 < count; ++i) joinNormal(joins[i - 1], joins[i]);
    } else {
        for (uint32_t i = 0; i < count; ++i) joinNormal(joins[(i + count - 1) % count], joins[i]);
    }
}

//----------------------------------------------------------------------------
// Outlines

uint32_t RUDOVectorStyle::GetArcSteps(float angle) const {
    // The full-circle resolution is scaled to the angle and rounded down: at 32, a half turn takes
    // 16 steps and an angle of 1 radian takes 5. The minimum of 1 keeps AppendArc from dividing by
    // zero.
    const uint32_t steps = uint32_t(float(mCircleResolution) * angle / kTwoPi);
    return steps == 0 ? 1 : steps;
}

uint32_t RUDOVectorStyle::AppendArc(Vec** cursor, const Vec& center, const Vec& from, const Vec& to,
                                    float radius) const {
    const float c = from.Dot(to);
    // `to` only sets how far to sweep, at most half a turn; the sweep itself starts at `from` and
    // runs with rising angle. Dot products at or beyond 1 and -1 skip Acos, which rounding could
    // otherwise take out of its domain.
    const float angle = c <= -1.0f ? kPi : c >= 1.0f ? 0.0f : JBFloat::Acos(c);
    const uint32_t steps = GetArcSteps(angle);
    if (cursor && *cursor) {
        float a = RUDOVectorLineJoin::GetAngle(from);
        const float step = angle / float(steps);
        for (uint32_t i = 0; i <= steps; ++i) {
            **cursor = Vec{center.x + radius * JBFloat::Cos(a), center.y + radius * JBFloat::Sin(a)};
            ++*cursor;
            a += step;
        }
    }
    // Both ends of the arc are included, hence one point more than steps, whether or not anything
    // was written.
    return steps + 1;
}

uint32_t RUDOVectorStyle::OffsetOutline(Vec* out, const RUDOVectorLineJoin* joins, uint32_t count, float w,
                                        bool exact) const {
    if (exact) {
        if (out)
            for (uint32_t i = 0; i < count; ++i) out[i] = joins[i].mVertex;
        return count;
    }
    uint32_t n = 0;
    Vec* cursor = out;
    // The cursor and `n` must advance together. AppendArc moves the cursor itself, so its calls
    // only add the returned count to `n`.
    auto put = [&](const Vec& p) {
        if (cursor) *cursor++ = p;
        ++n;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const RUDOVectorLineJoin& j = joins[i];
        const RUDOVectorLineJoin& p = joins[(i + count - 1) % count];
        const Vec& M = j.mJoinNormal;
        const Vec& N = j.mNormal;
        const Vec& D = j.mDirection;
        const Vec& P = j.mVertex;
        if (!j.mIsCap) {
            const float mn = M.Dot(N);
            // The side being offset is the outer one when the corner vector points along the
            // incoming edge. Going (1, 0) then (0, 1), the right-hand corner vector is (0.707,
            // -0.707) and the dot product 0.707, so it is outer. Inner and straight corners keep
            // the single mitre point whatever the join style.
            const bool outer = p.mDirection.Dot(M) > 0.0f;
            uint32_t join = JOIN_MITER;
            if (outer) {
                // A right-angle corner has mn = 0.707 and a ratio of 1.414, well within the
                // default limit of 5; the bevel takes over once mn drops below 0.2.
                join = mJoinStyle;
                // w / dot(M, N) over w: the mitre ratio.
                if (join == JOIN_MITER && !(mn != 0.0f && 1.0f / mn <= mMiterLimit)) join = JOIN_BEVEL;
            }
            switch (join) {
                case JOIN_BEVEL:
                    put(P + p.mNormal * w);
                    put(P + N * w);
                    break;
                case JOIN_MITER: {
                    // An inner corner that turns back almost onto itself would put
                    // its mitre point near infinity: it is held at 1000 widths.
                    const float m = std::fabs(mn) < 1e-3f ? w * 1e3f : w / mn;
                    put(P + M * m);
                    break;
                }
                case JOIN_ROUND: n += AppendArc(cursor ? &cursor : nullptr, P, p.mNormal, N, w); break;
                default: break;
            }
            continue;
        }
        // ComputeJoins marks only the two ends of an open path as caps, so a cap that is not
        // record 0 is the far end. The points of the two ends come in mirrored order to keep the
        // outline running along the path.
        const bool first = i == 0;
        switch (mCapStyle) {
            case CAP_BUTT: put(P + M * w); break;
            case CAP_POINTY:
                if (first) {
                    put(P - D * w);
                    put(P + N * w);
                } else {
                    put(P + N * w);
                    put(P + D * w);
                }
                break;
            case CAP_ROUND:
                // With right-hand normals each end contributes a quarter circle: from straight
                // behind the start round to its normal, and from the normal round to straight
                // ahead at the end.
                if (first) n += AppendArc(cursor ? &cursor : nullptr, P, D * -1.0f, N, w);
                else n += AppendArc(cursor ? &cursor : nullptr, P, N, D, w);
                break;
            case CAP_SQUARE:
                if (first) {
                    const Vec a = P - D * w;
                    put(a);
                    put(a + N * w);
                } else {
                    const Vec a = P + N * w + D * w;
                    put(a);
                    put(a - N * w);
                }
                break;
            default: break;
        }
    }
    return n;
}
