// Quaternion curve: slerp between keys and the APPEND turn.
#include "rudo-anim/RUDOAnimCurveQuat.h"

#include <cmath>

#include "jb-math/JBInterpolate.h"

namespace {
JBQuaternion Identity() {
    JBQuaternion q;
    q.Ident();
    return q;
}
// a then b applied: the rotation of b followed by that of a.
JBQuaternion QuatCurveProduct(const JBQuaternion& a, const JBQuaternion& b) {
    JBQuaternion r;
    r.Set(a.W() * b.W() - a.X() * b.X() - a.Y() * b.Y() - a.Z() * b.Z(),
          a.W() * b.X() + a.X() * b.W() + a.Y() * b.Z() - a.Z() * b.Y(),
          a.W() * b.Y() - a.X() * b.Z() + a.Y() * b.W() + a.Z() * b.X(),
          a.W() * b.Z() + a.X() * b.Y() - a.Y() * b.X() + a.Z() * b.W());
    return r;
}

// The unit rotation q turned `times` times over (its angle times `times`,
// the same axis), by the shorter way round.
JBQuaternion QuatCurvePower(JBQuaternion q, float times) {
    if (q.W() < 0.0f) q.Scale(-1.0f);
    float w = q.W() < 1.0f ? q.W() : 1.0f;
    float half = acosf(w);
    float s = sinf(half);
    if (!(s > 1e-7f)) return Identity();
    float k = sinf(times * half) / s;
    q.Set(cosf(times * half), q.X() * k, q.Y() * k, q.Z() * k);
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
    const JBQuaternion& first = mValues[0];
    const JBQuaternion& last = mValues[count - 1];
    float lengths = sqrtf(first.Dot(first) * last.Dot(last));
    if (!(lengths > 0.0f)) return Identity();
    JBQuaternion inverse = first;
    for (int i = 1; i < 4; ++i) inverse.e[i] = -inverse.e[i];
    JBQuaternion delta = QuatCurveProduct(last, inverse);
    delta.Scale(1.0f / lengths);
    return delta;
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
        // Each cycle repeats the keys' motion turned on by the whole turn of
        // one cycle: a rotation composed, not a sum of elements (which
        // would leave the unit sphere and shear the matrix).
        q = QuatCurveProduct(QuatCurvePower(GetCycleDelta(), span.mCycle), q);
        float len = sqrtf(q.Dot(q));
        if (len > 0.0f) q.Scale(1.0f / len);
    }
    return q;
}

void RUDOAnimCurveQuat::GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) {
    JBQuaternion d = GetSpanValue(span1);
    d.Sub(GetSpanValue(span0));
    attr.SetQuaternion(d);
}
