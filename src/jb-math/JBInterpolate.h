// Ease curves: a normalised time in, an eased progress out. Pure functions,
// safe on any thread. Time is never clamped; modes above 32 give 0.
#pragma once

#include <cstdint>

struct JBInterpolate {
    // Mode codes; the names are the ones scripts see. Codes 2-5, 11 and 13
    // have no script name but are valid.
    enum : uint32_t {
        EASE_IN = 0,
        EASE_OUT = 1,
        EXTRA_SHARP_EASE_IN = 2,
        EXTRA_SHARP_EASE_OUT = 3,
        EXTRA_SHARP_SMOOTH = 4,
        EXTRA_SHARP_SMOOTH_EASE_OUT = 5,
        FLAT = 6,
        LINEAR = 7,
        SHARP_EASE_IN = 8,
        SHARP_EASE_OUT = 9,
        SHARP_SMOOTH = 10,
        SHARP_SMOOTH_EASE_OUT = 11,
        SMOOTH = 12,
        SMOOTH_EASE_OUT = 13,
        SOFT_EASE_IN = 14,
        SOFT_EASE_OUT = 15,
        SOFT_SMOOTH = 16,
        SOFT_SMOOTH_EASE_OUT = 17,
        SINE_EASE_IN = 18,
        SINE_EASE_OUT = 19,
        SINE_SMOOTH = 20,
        CIRC_EASE_IN = 21,
        CIRC_EASE_OUT = 22,
        CIRC_SMOOTH = 23,
        BOUNCE_IN = 24,
        BOUNCE_OUT = 25,
        BOUNCE_SMOOTH = 26,
        ELASTIC_IN = 27,
        ELASTIC_OUT = 28,
        ELASTIC_SMOOTH = 29,
        BACK_EASE_IN = 30,
        BACK_EASE_OUT = 31,
        BACK_EASE_SMOOTH = 32,
        TOTAL_MODES = 33,
    };

    static float Curve(uint32_t mode, float t);
    // (Curve(mode, t) - t) * weight + t: weight 0 is linear, 1 the full curve.
    static float Curve(uint32_t mode, float t, float weight);
    // FLAT gives a while t < 1, else b; other modes Curve(mode, t) * (b - a) + a.
    static float Interpolate(uint32_t mode, float a, float b, float t);
    // Curve(mode, t, weight) * (b - a) + a (no FLAT special case).
    static float Interpolate(uint32_t mode, float a, float b, float t, float weight);
};
