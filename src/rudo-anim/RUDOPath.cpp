// Bezier path: segments, measuring and evaluation.
#include "rudo-anim/RUDOPath.h"

#include <cmath>

JBCubicBezier2D RUDOPath::GetSegment(uint32_t i) const {
    JBCubicBezier2D segment;
    segment.Init(mPoints[3 * uint64_t(i)], mPoints[3 * uint64_t(i) + 1], mPoints[3 * uint64_t(i) + 2],
                 mPoints[3 * uint64_t(i) + 3]);
    return segment;
}

void RUDOPath::Bless() {
    const uint32_t count = GetSegmentCount();
    mLength = 0.0f;
    if (mSegmentLengths.Resize(count) != JB_LEAN_OK) return;
    for (uint32_t i = 0; i < count; ++i) {
        mSegmentLengths[i] = GetSegment(i).GetFlattenedLength(mFlatness, mAngle);
        mLength += mSegmentLengths[i];
    }
}

JBMetaVec2D<float> RUDOPath::Evaluate(float t) const {
    const uint32_t count = GetSegmentCount();
    if (count == 0) return mPoints.Size() ? mPoints[0] : JBMetaVec2D<float>{0, 0};
    // Limited to 0..1; a t that is not a number reads as 0.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const float x = float(count) * t;
    uint32_t segment = static_cast<uint32_t>(std::floor(x));
    float u = x - std::floor(x);
    // t = 1 is the end of the last segment, not the start of one past it.
    if (segment >= count) {
        segment = count - 1;
        u = 1.0f;
    }
    return GetSegment(segment).Evaluate(u);
}

bool RUDOPath::Reserve(uint32_t count) { return mPoints.ResizeAndFill(count, JBMetaVec2D<float>{0, 0}) == JB_LEAN_OK; }
