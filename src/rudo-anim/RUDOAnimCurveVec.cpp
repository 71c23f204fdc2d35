// Vector curve: per-component easing and the APPEND offset.
#include "rudo-anim/RUDOAnimCurveVec.h"

#include "jb-math/JBInterpolate.h"

namespace {
// Evaluates a keyed vector curve: GetSpanValue starts from the span's key, eases each component
// toward the next key, then adds GetCycleDelta times the cycle number. GetDelta subtracts two such
// evaluations. Indices are bounded by the shorter of the key and value arrays, as the two are
// separate.
uint64_t Usable(const RUDOAnimCurveBase& c, uint64_t values) {
    return c.mKeys.Size() < values ? c.mKeys.Size() : values;
}
}  // namespace

JBMetaVec3D<float> RUDOAnimCurveVec::GetCycleDelta() const {
    const uint64_t count = Usable(*this, mValues.Size());
    if (count < 2) return {0, 0, 0};
    const JBMetaVec3D<float>&a = mValues[0], &b = mValues[count - 1];
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

JBMetaVec3D<float> RUDOAnimCurveVec::GetSpanValue(const RUDOAnimKeySpan& span) const {
    const uint64_t count = Usable(*this, mValues.Size());
    const uint32_t k = span.mKeyID;
    if (k >= count) return {0, 0, 0};
    JBMetaVec3D<float> v = mValues[k];
    // At the very start of a span, or on the last usable key, the key's value stands unchanged and
    // k + 1 is not read.
    if (span.mTime > 0.0f && k + 1 < count) {
        const RUDOAnimKey& key = mKeys[k];
        const JBMetaVec3D<float>& n = mValues[k + 1];
        const float t = span.mTime, w = key.mWeight;
        v = {JBInterpolate::Interpolate(key.mMode, v.x, n.x, t, w),
             JBInterpolate::Interpolate(key.mMode, v.y, n.y, t, w),
             JBInterpolate::Interpolate(key.mMode, v.z, n.z, t, w)};
    }
    // With x going from 0 to 100 over the keys, an eased x of 25 in cycle 2 becomes 225.
    if (span.mCycle != 0.0f) {
        const JBMetaVec3D<float> d = GetCycleDelta();
        v = {v.x + d.x * span.mCycle, v.y + d.y * span.mCycle, v.z + d.z * span.mCycle};
    }
    return v;
}

void RUDOAnimCurveVec::GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) {
    const JBMetaVec3D<float> a = GetSpanValue(span0), b = GetSpanValue(span1);
    attr.SetVec3D(JBMetaVec3D<float>{b.x - a.x, b.y - a.y, b.z - a.z});
}
