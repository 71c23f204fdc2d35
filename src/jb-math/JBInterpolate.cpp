// The arithmetic of every mode is fixed to the operation: the polynomial,
// circular, bounce and back modes are pure float with powers as repeated
// products, the sine and elastic modes go through double where noted. Saved
// animations replay identically only if these stay as they are.
#include "jb-math/JBInterpolate.h"

#include <cmath>

namespace {

// Multiplied strictly left to right; regrouping it as a square of squares could round differently
// and shift the last bits.
inline float Pow4(float x) { return x * x * x * x; }
inline float Pow8(float x) {
    float p = Pow4(x);
    return p * p;
}
inline float Pow16(float x) {
    float p = Pow8(x);
    return p * p;
}
inline float Pow2(float x) { return x * x; }

// The polynomial families, one per power: ease in is 1 - (t - 1)^n, ease
// out t^n, and smooth runs ease out over the first half and ease in over
// the second.
template <float (*Pow)(float)>
float PowEaseIn(float t) {
    // For t in 0..1, u runs from -1 to 0 and the even power makes it positive, so the curve climbs
    // from 0 to 1; an odd power would start at 2. With Pow4, t = 0.5 gives 1 - 0.0625 = 0.9375.
    float u = t - 1.0f;
    return 1.0f - Pow(u);
}
template <float (*Pow)(float)>
float PowSmooth(float t) {
    // The halves mirror each other and meet at 0.5: with Pow2, 0.25 gives 0.125 and 0.75 gives
    // 0.875.
    float s = 2.0f * t;
    if (t < 0.5f) return 0.5f * Pow(s);
    return 0.5f * (2.0f - Pow(s - 2.0f));
}

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kTwoPi = 6.283185307179586;

// Four arcs of one parabola, shifted in time and raised so that neighbours meet at 1; the low
// points rise through 0.75, 0.9375 and 0.984375. For t = 0.5, d is about -0.04545 and the result
// about 0.765625.
float Bounce(float t) {
    if (t < 0.36363637f) return 7.5625f * (t * t);
    if (t < 0.72727275f) {
        float d = t - 0.54545456f;
        return 7.5625f * (d * d) + 0.75f;
    }
    if (t < 0.90909094f) {
        float d = t - 0.8181818f;
        return 7.5625f * (d * d) + 0.9375f;
    }
    float d = t - 0.95454544f;
    return 7.5625f * (d * d) + 0.984375f;
}

// The period constants are floats widened to double.
inline double ElasticSine(float shifted, float period) { return std::sin((double)shifted * kTwoPi / (double)period); }

float Eval(uint32_t mode, float t) {
    switch (mode) {
        case 0: return PowEaseIn<Pow4>(t);
        case 1: return Pow4(t);
        case 2: return PowEaseIn<Pow16>(t);
        case 3: return Pow16(t);
        case 4: return PowSmooth<Pow16>(t);
        // Warping time with t^4 first delays the midpoint: the result reaches 0.5 at t of about
        // 0.84. Modes 11, 13 and 17 do the same with their own smooth curves.
        case 5: return Eval(4, Pow4(t));
        case 6: return t < 1.0f ? 0.0f : 1.0f;
        case 7: return t;
        case 8: return PowEaseIn<Pow8>(t);
        case 9: return Pow8(t);
        case 10: return PowSmooth<Pow8>(t);
        case 11: return Eval(10, Pow4(t));
        case 12: return PowSmooth<Pow4>(t);
        case 13: return Eval(12, Pow4(t));
        case 14: return PowEaseIn<Pow2>(t);
        case 15: return Pow2(t);
        case 16: return PowSmooth<Pow2>(t);
        case 17: return Eval(16, Pow4(t));
        case 18: return (float)std::sin((double)t * kHalfPi);
        case 19: return 1.0f - (float)std::cos((double)t * kHalfPi);
        case 20: return 0.5f - 0.5f * (float)std::cos((double)t * kPi);
        case 21: {
            // Time outside 0..2 makes the root's argument negative and gives NaN; mode 22 does so
            // outside -1..1.
            float u = t - 1.0f;
            return sqrtf(1.0f - u * u);
        }
        case 22: return 1.0f - sqrtf(1.0f - t * t);
        case 23: {
            float s = 2.0f * t;
            if (t < 0.5f) return 0.5f - 0.5f * sqrtf(1.0f - s * s);
            float v = s - 2.0f;
            return 0.5f + 0.5f * sqrtf(1.0f - v * v);
        }
        case 24: return Bounce(t);
        case 25: return 1.0f - Bounce(1.0f - t);
        case 26: {
            float s = 2.0f * t;
            if (t < 0.5f) return 0.5f * Eval(25, s);
            return 0.5f * Bounce(s - 1.0f) + 0.5f;
        }
        case 27: {
            if (t == 0.0f) return 0.0f;
            // The formula would end at about 1.0005, so the end point is returned exactly.
            if (t == 1.0f) return 1.0f;
            double p = std::pow(2.0, (double)t * -10.0);
            return (float)(ElasticSine(t - 0.075f, 0.3f) * p + 1.0);
        }
        case 28: {
            // In this mode the start is the inexact end, about -0.0005 without this test.
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float u = t - 1.0f;
            float p = -powf(2.0f, 10.0f * u);
            return (float)((double)p * ElasticSine(u - 0.075f, 0.3f));
        }
        case 29: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float s = 2.0f * t;
            float g = s - 1.0f;
            double sine = ElasticSine(g - 0.1125f, 0.45f);
            if (s < 1.0f) return (float)(-0.5 * std::pow(2.0, (double)g * 10.0) * sine);
            return (float)(0.5 * std::pow(2.0, (double)g * -10.0) * sine + 1.0);
        }
        case 30: {
            float u = t - 1.0f;
            // Overshoots before settling: t = 0.5 gives about 1.088. The two constants differ by
            // 1, which brings t = 0 out at 0.
            return (u * u) * (2.70158f * u + 1.70158f) + 1.0f;
        }
        case 31: return (t * t) * (2.70158f * t - 1.70158f);
        case 32: {
            float s = 2.0f * t;
            if (s < 1.0f) return 0.5f * (s * s) * (3.5949094f * s - 2.5949094f);
            float v = s - 2.0f;
            return 0.5f * (v * v) * (3.5949094f * v + 2.5949094f) + 1.0f;
        }
        default: return 0.0f;
    }
}

}  // namespace

float JBInterpolate::Curve(uint32_t mode, float t) {
    if (mode >= TOTAL_MODES) return 0.0f;
    return Eval(mode, t);
}

float JBInterpolate::Curve(uint32_t mode, float t, float weight) { return (Curve(mode, t) - t) * weight + t; }

float JBInterpolate::Interpolate(uint32_t mode, float a, float b, float t) {
    // Returning b itself avoids the rounding of (b - a) + a, where a = 1e8 and b = 1 would give 0.
    if (mode == FLAT) return t < 1.0f ? a : b;
    return Curve(mode, t) * (b - a) + a;
}

float JBInterpolate::Interpolate(uint32_t mode, float a, float b, float t, float weight) {
    // FLAT becomes a ramp with a jump here: weight 0.5 and t = 0.5 between 0 and 10 give 2.5.
    return Curve(mode, t, weight) * (b - a) + a;
}
