// The float curve: one float per key, eased between keys by the earlier
// key's mode and weight. It is also what a timer reads its keyframes from.
#pragma once

#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-sim/RUDOTimerCurve.h"

class RUDOAnimCurve : public virtual RUDOAnimCurveBase, public virtual RUDOTimerCurve {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAnimCurve)
    RUDOAnimCurve() { JB_RTTI_INIT(RUDOAnimCurveBase, RUDOTimerCurve); }

    using RUDOAnimCurveBase::GetDelta;
    using RUDOAnimCurveBase::GetValue;

    // --- curve operations -----------------------------------------------------------------
    void ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) override;
    void GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) override;
    void GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) override;
    void GetZero(RUDOAttribute& attr) override { attr.SetFloat(0.0f); }
    void ReserveSamples(uint32_t count) override;
    // Node update: the value at the curve's time.
    void Update() override { mValue = GetValueAtTime(mTime); }
    // The plot of the value from time 0 to the length.
    void Draw(uint32_t resolution) override;

    // --- the float curve ------------------------------------------------------------------
    // 0 for a span without a key.
    float GetSpanValue(const RUDOAnimKeySpan& span) const;
    float GetValueAtTime(float time) const { return GetSpanValue(GetSpan(time)); }
    // Least and greatest value over t0..t1 (t0 <= t1); 0, 0 with no keys.
    void GetValueRange(float t0, float t1, float& min, float& max) const;
    // The stored value of key id; 0 when id is not below the key count.
    float GetSample(uint32_t id) const { return id < mKeys.Size() && id < mValues.Size() ? mValues[id] : 0.0f; }
    void SetSample(uint32_t id, float value) {
        if (id < mValues.Size()) mValues[id] = value;
    }

    // --- what a timer reads ---------------------------------------------------------------
    uint32_t GetKeyCount() const override { return RUDOAnimCurveBase::GetKeyCount(); }
    float GetKeyTime(uint32_t i) const override { return i < mKeys.Size() ? mKeys[i].mTime : 0.0f; }
    float GetKeyValue(uint32_t i) const override { return GetSample(i); }
    uint32_t FindKeyFrame(float time) const override { return FindKeyID(time); }

    // --- fields ---------------------------------------------------------------------------
    JBLeanArray<float> mValues;
    float mValue = 0.0f;
};
