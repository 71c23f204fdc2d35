// Single-precision trigonometry and angle conversion shared by every matrix
// builder. Sin folds angles of pi and above back by pi so that the large
// angles the transform nodes produce keep their precision.
#pragma once

#include <cmath>

struct JBFloat {
    // Degrees to radians (float) and radians to degrees (double).
    static constexpr float kDegToRad = 0.017453292f;
    static constexpr double kRadToDeg = 57.29577951308232;

    static inline float Sin(float angle) {
        if ((double)angle < 3.141592653589793) return sinf(angle);
        return -sinf(angle - 3.1415927f);
    }
    static inline float Cos(float angle) { return Sin(angle + 1.5707964f); }
    static inline float Tan(float angle) { return tanf(angle); }
    static inline float Cot(float angle) { return 1.0f / tanf(angle); }
    static inline float Acos(float v) { return acosf(v); }
    static inline float Asin(float v) { return asinf(v); }
    static inline float Sqrt(float v) { return sqrtf(v); }
};
