// A curve of 3D vectors, eased per component.
#pragma once

#include "jb-math/JBMetaVec3D.h"
#include "rudo-anim/RUDOAnimCurveBase.h"

// Keeps one 3D value per key beside the base's keys and turns a time into a vector: GetSpan finds
// the span, GetSpanValue evaluates it. Update stores the result for mTime in mValue, which
// ApplyValueAttrOp combines with an attribute, while GetValue and GetDelta write evaluated results
// straight to one. ReserveSamples has to size the values before SetSample can store any.
class RUDOAnimCurveVec : public virtual RUDOAnimCurveBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAnimCurveVec)
    RUDOAnimCurveVec() {
        JB_RTTI_INIT(RUDOAnimCurveBase);
        mValue.Init(0, 0, 0);
    }

    using RUDOAnimCurveBase::GetDelta;
    using RUDOAnimCurveBase::GetValue;

    void ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) override {
        mValue = RUDOAttribute::ApplyVec3D(attr, mValue, op, RUDOAttribute::ATTR_READ_WRITE);
    }
    void GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) override;
    void GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) override { attr.SetVec3D(GetSpanValue(span)); }
    void GetZero(RUDOAttribute& attr) override { attr.SetVec3D(JBMetaVec3D<float>{0, 0, 0}); }
    void ReserveSamples(uint32_t count) override { mValues.ResizeAndFill(count, JBMetaVec3D<float>{0, 0, 0}); }
    // Replaces whatever ApplyValueAttrOp left in mValue.
    void Update() override { mValue = GetSpanValue(GetSpan(mTime)); }

    // (0, 0, 0) for a span without a key.
    JBMetaVec3D<float> GetSpanValue(const RUDOAnimKeySpan& span) const;
    JBMetaVec3D<float> GetValueAtTime(float time) const { return GetSpanValue(GetSpan(time)); }
    // The APPEND offset per cycle: last value - first value.
    JBMetaVec3D<float> GetCycleDelta() const;
    void SetSample(uint32_t id, const JBMetaVec3D<float>& v) {
        // An id beyond the reserved values is dropped silently.
        if (id < mValues.Size()) mValues[id] = v;
    }
    // Key `id` (SetKey) with its value (SetSample).
    void SetKeyAndSample(uint32_t id, float time, uint32_t mode, float weight, const JBMetaVec3D<float>& v) {
        SetKey(id, time, mode, weight);
        SetSample(id, v);
    }

    // Indexed by key id, in step with mKeys; a key without a value here is left out of evaluation.
    JBLeanArray<JBMetaVec3D<float>> mValues;
    JBMetaVec3D<float> mValue;
};
