// The float curve: span values, value ranges and the debug plot.
#include "rudo-anim/RUDOAnimCurve.h"

#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveDraw.h"

void RUDOAnimCurve::ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) {
    mValue = RUDOAttribute::ApplyFloat(attr, mValue, op, RUDOAttribute::ATTR_READ_WRITE);
}

void RUDOAnimCurve::GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) {
    attr.SetFloat(GetSpanValue(span1) - GetSpanValue(span0));
}

void RUDOAnimCurve::GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) { attr.SetFloat(GetSpanValue(span)); }

void RUDOAnimCurve::ReserveSamples(uint32_t count) { mValues.ResizeAndFill(count, 0.0f); }

void RUDOAnimCurve::Draw(uint32_t resolution) {
    if (RUDOGfxPrimWriter* out = RUDOAnimCurveDrawTarget())
        RUDOAnimCurvePlot(*out, GetLength(), resolution, [this](float t) { return GetValueAtTime(t); });
}

float RUDOAnimCurve::GetSpanValue(const RUDOAnimKeySpan& span) const {
    // Values and keys are sized together; a failed resize may leave them apart.
    const uint64_t count = mKeys.Size() < mValues.Size() ? mKeys.Size() : mValues.Size();
    const uint32_t k = span.mKeyID;
    if (k >= count) return 0.0f;
    float v = mValues[k];
    if (span.mTime > 0.0f && k + 1 < count) {
        const RUDOAnimKey& key = mKeys[k];
        v = JBInterpolate::Interpolate(key.mMode, mValues[k], mValues[k + 1], span.mTime, key.mWeight);
    }
    // APPEND: each whole length carries the curve on by last - first.
    if (span.mCycle != 0.0f && count >= 2) v += (mValues[count - 1] - mValues[0]) * span.mCycle;
    return v;
}

void RUDOAnimCurve::GetValueRange(float t0, float t1, float& min, float& max) const {
    const uint64_t count = mKeys.Size() < mValues.Size() ? mKeys.Size() : mValues.Size();
    if (count == 0) {
        min = max = 0.0f;
        return;
    }
    const RUDOAnimKeySpan span0 = GetSpan(t0), span1 = GetSpan(t1);
    const uint32_t last = static_cast<uint32_t>(count - 1);
    uint32_t lo = 0, hi = last;
    if (!(t1 - t0 > GetLength())) {
        lo = span0.mKeyID < span1.mKeyID ? span0.mKeyID : span1.mKeyID;
        hi = span0.mKeyID < span1.mKeyID ? span1.mKeyID : span0.mKeyID;
        // A time that found no key (keys out of order) counts as the last key.
        if (hi > last) hi = last;
        if (lo > last) lo = last;
    }
    min = max = GetSpanValue(span0);
    auto widen = [&](float v) {
        if (v < min) min = v;
        if (v > max) max = v;
    };
    for (uint32_t i = lo + 1; i <= hi && i < count; ++i) widen(mValues[i]);
    widen(GetSpanValue(span1));
}
