// Quaternion curve: slerp between keys and the APPEND offset.
#include "rudo-anim/RUDOAnimCurveQuat.h"

#include "jb-math/JBInterpolate.h"

namespace {
JBQuaternion Identity() {
    JBQuaternion q;
    q.Ident();
    return q;
}
}  // namespace

void RUDOAnimCurveQuat::GetZero(RUDOAttribute& attr) {
    JBQuaternion zero;
    zero.Set(0, 0, 0, 0);
    attr.SetQuaternion(zero);
}

void RUDOAnimCurveQuat::ReserveSamples(uint32_t count) { mValues.ResizeAndFill(count, Identity()); }

JBQuaternion RUDOAnimCurveQuat::GetCycleDelta() const {
    const uint64_t count = mKeys.Size() < mValues.Size() ? mKeys.Size() : mValues.Size();
    if (count < 2) return Identity();
    JBQuaternion d = mValues[count - 1];
    d.Sub(mValues[0]);
    return d;
}

JBQuaternion RUDOAnimCurveQuat::GetSpanValue(const RUDOAnimKeySpan& span) const {
    const uint64_t count = mKeys.Size() < mValues.Size() ? mKeys.Size() : mValues.Size();
    const uint32_t k = span.mKeyID;
    if (k >= count) return Identity();
    JBQuaternion q = mValues[k];
    if (span.mTime > 0.0f && k + 1 < count) {
        const RUDOAnimKey& key = mKeys[k];
        JBQuaternion::Slerp(q, mValues[k], mValues[k + 1], JBInterpolate::Curve(key.mMode, span.mTime, key.mWeight));
    }
    if (span.mCycle != 0.0f) {
        JBQuaternion d = GetCycleDelta();
        d.Scale(span.mCycle);
        q.Add(d);
    }
    return q;
}

void RUDOAnimCurveQuat::GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) {
    JBQuaternion d = GetSpanValue(span1);
    d.Sub(GetSpanValue(span0));
    attr.SetQuaternion(d);
}
