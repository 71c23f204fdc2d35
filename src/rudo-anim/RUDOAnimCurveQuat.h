// A curve of rotations, slerped between keys (scripts speak Euler degrees).
#pragma once

#include "jb-math/JBQuaternion.h"
#include "rudo-anim/RUDOAnimCurveBase.h"

class RUDOAnimCurveQuat : public virtual RUDOAnimCurveBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAnimCurveQuat)
    RUDOAnimCurveQuat() {
        JB_RTTI_INIT(RUDOAnimCurveBase);
        mValue.Ident();
    }

    using RUDOAnimCurveBase::GetDelta;
    using RUDOAnimCurveBase::GetValue;

    void ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) override {
        mValue = RUDOAttribute::ApplyQuaternion(attr, mValue, op, RUDOAttribute::ATTR_READ_WRITE);
    }
    // Element by element: value(span1) - value(span0).
    void GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) override;
    void GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) override { attr.SetQuaternion(GetSpanValue(span)); }
    // All four elements 0: the change that adds nothing.
    void GetZero(RUDOAttribute& attr) override;
    void ReserveSamples(uint32_t count) override;
    void Update() override { mValue = GetSpanValue(GetSpan(mTime)); }

    // The identity for a span without a key.
    JBQuaternion GetSpanValue(const RUDOAnimKeySpan& span) const;
    JBQuaternion GetValueAtTime(float time) const { return GetSpanValue(GetSpan(time)); }
    // The APPEND turn per cycle: the rotation from the first key to the last
    // (the identity with fewer than two keys); cycle n is the keys' motion
    // turned on by it n times.
    JBQuaternion GetCycleDelta() const;
    void SetSample(uint32_t id, const JBQuaternion& q) {
        if (id < mValues.Size()) mValues[id] = q;
    }
    // Key `id` (SetKey) with the rotation of these Euler angles (degrees).
    void SetKeyAndSample(uint32_t id, float time, uint32_t mode, float weight, const JBMetaVec3D<float>& euler) {
        SetKey(id, time, mode, weight);
        JBQuaternion q;
        q.SetEuler(euler.x, euler.y, euler.z);
        SetSample(id, q);
    }

    JBLeanArray<JBQuaternion> mValues;
    JBQuaternion mValue;
};
