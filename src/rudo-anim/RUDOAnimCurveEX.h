// The extended float curve: each span is shaped by its first key's span
// mode (linear, constant, or a cubic Bezier with per-key handles) instead
// of an ease curve. It counts as a float curve for casts and for scripts,
// but keeps values and a current value of its own.
#pragma once

#include "rudo-anim/RUDOAnimCurve.h"

// Handles of one key: the entering handle relative to the end of the span
// before it, the leaving handle relative to the start of the span after it;
// values relative to the key's value.
struct RUDOAnimCurveEXKeyParam {
    float mInTime = 0.0f;
    float mInValue = 0.0f;
    float mOutTime = 0.0f;
    float mOutValue = 0.0f;
};

class RUDOAnimCurveEX : public virtual RUDOAnimCurve {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAnimCurveEX)
    RUDOAnimCurveEX() { JB_RTTI_INIT(RUDOAnimCurve); }

    enum : uint32_t { SPAN_MODE_LINEAR = 0, SPAN_MODE_CONSTANT = 1, SPAN_MODE_BEZIER = 2 };
    // What the solvers give when no parameter lies in 0..1.
    static constexpr float NO_ROOT = 3.4028235e38f;

    using RUDOAnimCurveBase::GetDelta;
    using RUDOAnimCurveBase::GetValue;

    void ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) override;
    void GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) override;
    void GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) override { attr.SetFloat(GetSpanValue(span)); }
    void ReserveSamples(uint32_t count) override;
    void Update() override { mValueEX = GetSpanValue(GetSpan(mTime)); }
    void Draw(uint32_t resolution) override;

    // 0 for a span without a key.
    float GetSpanValue(const RUDOAnimKeySpan& span) const;
    float GetValueAtTimeEX(float time) const { return GetSpanValue(GetSpan(time)); }
    void SetSampleEX(uint32_t id, float value) {
        if (id < mValuesEX.Size()) mValuesEX[id] = value;
    }
    // A timer carrying this curve reads this curve's own values.
    float GetKeyValue(uint32_t i) const override {
        return i < mKeys.Size() && i < mValuesEX.Size() ? mValuesEX[i] : 0.0f;
    }

    // The y of the cubic Bezier P0..P3 where its x equals x; NO_ROOT when no
    // parameter in 0..1 reaches x.
    static float EvalBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float x);
    // A root of a*u^3 + b*u^2 + c*u + d (a*u^2 + b*u + c) in 0..1, or NO_ROOT.
    static float SolveCubic(float a, float b, float c, float d);
    static float SolveQuadratic(float a, float b, float c);

    JBLeanArray<float> mValuesEX;
    JBLeanArray<RUDOAnimCurveEXKeyParam> mParams;
    float mValueEX = 0.0f;
};
