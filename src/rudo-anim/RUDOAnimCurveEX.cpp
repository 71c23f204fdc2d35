// Extended curve: span modes, the Bezier span and its root solvers.
#include "rudo-anim/RUDOAnimCurveEX.h"

#include <cmath>

#include "jb-math/JBFloat.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-anim/RUDOAnimCurveDraw.h"

namespace {

// A root counts when it lies in 0..1, both ends included. A root that is not
// a number (a degenerate equation) is no root.
bool InUnit(double u) { return u >= 0.0 && u <= 1.0; }

// std::pow gives NaN for a negative base with a fractional exponent, so the root is taken of the
// magnitude and the sign put back: -8 gives about -2.
double SignedCbrt(double v) {
    double m = std::pow(std::fabs(v), double(0.33333334f));
    return v < 0.0 ? -m : m;
}

}  // namespace

void RUDOAnimCurveEX::ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) {
    // Works on mValueEX, which the next Update overwrites with the curve's value at mTime.
    mValueEX = RUDOAttribute::ApplyFloat(attr, mValueEX, op, RUDOAttribute::ATTR_READ_WRITE);
}

void RUDOAnimCurveEX::GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) {
    attr.SetFloat(GetSpanValue(span1) - GetSpanValue(span0));
}

void RUDOAnimCurveEX::Draw(uint32_t resolution) {
    if (RUDOGfxPrimWriter* out = RUDOAnimCurveDrawTarget())
        RUDOAnimCurvePlot(*out, GetLength(), resolution, [this](float t) { return GetValueAtTimeEX(t); });
}

void RUDOAnimCurveEX::ReserveSamples(uint32_t count) {
    mParams.ResizeAndFill(count, RUDOAnimCurveEXKeyParam{});
    mValuesEX.ResizeAndFill(count, 0.0f);
}

float RUDOAnimCurveEX::GetSpanValue(const RUDOAnimKeySpan& span) const {
    // Keys, values and handles are separate arrays, so the shortest one bounds every index below.
    uint64_t count = mKeys.Size();
    if (mValuesEX.Size() < count) count = mValuesEX.Size();
    if (mParams.Size() < count) count = mParams.Size();
    const uint32_t k = span.mKeyID;
    if (k >= count) return 0.0f;
    float v = mValuesEX[k];
    const float t = span.mTime;
    // The last usable key has no span after it, so its value holds there.
    if (k + 1 < count && t > 0.0f) {
        const float w = mValuesEX[k + 1];
        switch (mKeys[k].mMode) {
            case SPAN_MODE_LINEAR: v = JBInterpolate::Interpolate(JBInterpolate::LINEAR, v, w, t); break;
            case SPAN_MODE_BEZIER:
                // Within 0.00001 of either end the key's own value is taken and the root solver is
                // skipped.
                if (t < 0.00001f) break;
                if (1.0f - t < 0.00001f) {
                    v = w;
                    break;
                }
                {
                    const RUDOAnimCurveEXKeyParam& out = mParams[k];
                    const RUDOAnimCurveEXKeyParam& in = mParams[k + 1];
                    // The span is normalised to x 0..1, so the entering handle's time counts back
                    // from 1. With zero handles and values 0 and 10, t = 0.5 solves to u = 0.5 and
                    // gives 5.
                    v = EvalBezier(0.0f, v, out.mOutTime, v + out.mOutValue, 1.0f + in.mInTime, w + in.mInValue, 1.0f,
                                   w, t);
                }
                break;
            default: break;  // a step at the next key
        }
    }
    // Each cycle adds the net change from first to last key: values running 0 to 10 with mCycle 2
    // add 20.
    if (span.mCycle != 0.0f && count >= 2) v += (mValuesEX[count - 1] - mValuesEX[0]) * span.mCycle;
    return v;
}

float RUDOAnimCurveEX::EvalBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x) {
    float u;
    if (x == x0) u = 0.0f;
    else if (x == x3) u = 1.0f;
    else {
        // These are the coefficients of x(u) - x = 0 in powers of u; the root found is then put
        // into the y polynomial.
        u = SolveCubic(x3 - 3.0f * x2 + 3.0f * x1 - x0, 3.0f * x0 - 6.0f * x1 + 3.0f * x2, 3.0f * x1 - 3.0f * x0,
                       x0 - x);
        if (u == NO_ROOT) return NO_ROOT;
    }
    const float v = 1.0f - u;
    return v * v * v * y0 + 3.0f * u * v * v * y1 + 3.0f * u * u * v * y2 + u * u * u * y3;
}

float RUDOAnimCurveEX::SolveCubic(float a, float b, float c, float d) {
    // The steps below divide by a, so a vanished cubic term has to leave here.
    if (a == 0.0f) return SolveQuadratic(b, c, d);
    if (d == 0.0f) return 0.0f;
    const double B = double(b) / a, C = double(c) / a, D = double(d) / a;
    // Substituting u = t - B/3 removes the square term, leaving t^3 + 3qt - 2r = 0; the sign of
    // q^3 + r^2 then tells how many real roots there are.
    const double q = (3.0 * C - B * B) / 9.0;
    const double r = ((9.0 * C - 2.0 * B * B) * B - 27.0 * D) / 54.0;
    const float disc = float(q * q * q + r * r);
    const double shift = B / 3.0;
    if (disc > 0.0f) {
        const double s = std::sqrt(double(disc));
        const double root = SignedCbrt(r + s) + SignedCbrt(r - s) - shift;
        return InUnit(root) ? float(root) : NO_ROOT;
    }
    // Roots coincide here: 2s - shift is the single one, -(s + shift) the repeated one.
    if (disc == 0.0f) {
        const double s = SignedCbrt(r);
        if (InUnit(2.0 * s - shift)) return float(2.0 * s - shift);
        if (InUnit(-(s + shift))) return float(-(s + shift));
        return NO_ROOT;
    }
    // Three real roots, found by cosine. For -2u^3 + 3u^2 - 0.5, q = -0.25, r = 0 and shift =
    // -0.5; the candidates are about 1.366, -0.366 and 0.5, so 0.5 is returned.
    const double theta = std::acos(r / std::sqrt(-(q * q * q)));
    const double m = 2.0 * std::sqrt(-q);
    const double pi = 3.14159265358979323846;
    for (double k : {0.0, 2.0, 4.0}) {
        const double root = m * JBFloat::Cos(float((theta + k * pi) / 3.0)) - shift;
        if (InUnit(root)) return float(root);
    }
    return NO_ROOT;
}

float RUDOAnimCurveEX::SolveQuadratic(float a, float b, float c) {
    // With no square term the equation is linear: its one root, not 0 / 0.
    if (a == 0.0f) {
        if (b == 0.0f) return NO_ROOT;
        const double root = -double(c) / b;
        return InUnit(root) ? float(root) : NO_ROOT;
    }
    const double disc = double(b) * b - 4.0 * double(a) * c;
    // A negative discriminant makes s NaN; InUnit then rejects both roots and NO_ROOT comes back.
    const double s = std::sqrt(disc);
    const double r1 = (s - b) / (2.0 * a);
    if (InUnit(r1)) return float(r1);
    const double r2 = (-b - s) / (2.0 * a);
    return InUnit(r2) ? float(r2) : NO_ROOT;
}
