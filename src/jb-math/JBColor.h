// Pixel vocabulary: nine packed formats, the canonical 32-bit RGBA colour
// (red in the lowest byte, alpha in the highest), a software blend and row
// operations that convert or filter runs of pixels in any format.
//
// Sections: format, blend and factor codes; single pixels; rows of pixels.
#pragma once

#include <cstddef>
#include <cstdint>

struct JBMatrix4x4;

struct JBColorFormat {
    enum : uint32_t {
        A_1 = 0,  // 1 bit alpha, eight to a byte, first pixel in the lowest bit
        A_4 = 1,  // alpha nibble, first pixel in the low nibble
        A_8 = 2,
        LA_8 = 3,       // luminance low byte, alpha high byte
        RGB_888 = 4,    // bytes R, G, B
        RGB_565 = 5,    // red 11-15, green 5-10, blue 0-4
        RGBA_5551 = 6,  // red 0-4, green 5-9, blue 10-14, alpha 15
        RGBA_4444 = 7,  // red 12-15, green 8-11, blue 4-7, alpha 0-3
        RGBA_8888 = 8,  // the canonical colour
        TOTAL = 9,
    };
};

struct JBColorBlendFunc {
    enum : int32_t {
        EQ_ADD = 0,
        EQ_NONE = 1,
        EQ_SUB = 2,
        EQ_SUB_INV = 3,
    };
    enum : int32_t {
        FACTOR_0001 = 0,
        FACTOR_1110 = 1,
        FACTOR_ONE = 2,
        FACTOR_ZERO = 3,
        FACTOR_DST_ALPHA = 4,
        FACTOR_DST_COLOR = 5,
        FACTOR_ONE_MINUS_DST_ALPHA = 6,
        FACTOR_ONE_MINUS_DST_COLOR = 7,
        FACTOR_ONE_MINUS_SRC_ALPHA = 8,
        FACTOR_ONE_MINUS_SRC_COLOR = 9,
        FACTOR_SRC_ALPHA = 10,
        FACTOR_SRC_COLOR = 11,
    };

    int32_t mSourceFactor;
    int32_t mDestFactor;
    int32_t mEquation;

    void Init(int32_t src, int32_t dst, int32_t eq) {
        mSourceFactor = src;
        mDestFactor = dst;
        mEquation = eq;
    }
};

struct JBColor {
    // ---- single pixels (canonical colours unless stated) ----
    static uint32_t GetDepthInBits(uint32_t format);
    static uint32_t ConvertFromRGBA(uint32_t color, uint32_t format);
    static uint32_t ConvertToRGBA(uint32_t packed, uint32_t format);

    static uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Each float times 255, truncated; only the low 8 bits are kept (wraps).
    static uint32_t PackRGBA(float r, float g, float b, float a);

    static uint32_t AddSaturated(uint32_t a, uint32_t b);
    static uint32_t SubSaturated(uint32_t a, uint32_t b);
    static uint32_t Average(uint32_t a, uint32_t b);
    static uint32_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // x, y are 8-bit fractions: C0/C1 mixed by x, C2/C3 by x, the two by y.
    static uint32_t Bilerp(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t x, uint8_t y);
    static uint32_t Nearest(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t x, uint8_t y);
    // Image sampling names: (c00, c10, c01, c11, fx, fy), c10 the next pixel in x.
    static uint32_t BilerpFixed(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint8_t fx, uint8_t fy) {
        return Bilerp(c00, c10, c01, c11, fx, fy);
    }
    static uint32_t NearestFixed(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint8_t fx, uint8_t fy) {
        return Nearest(c00, c10, c01, c11, fx, fy);
    }
    // Every channel, alpha included, times v / 255.
    static uint32_t Scale(uint32_t color, uint8_t v);
    static uint32_t Blend(uint32_t src, uint32_t dst, const JBColorBlendFunc& func);

    // ---- rows of pixels (pixel index addressing in the row's own format) ----
    static void Convert(void* dst, uint32_t dstFormat, const void* src, uint32_t srcFormat, size_t count);
    static void ConvertRow(void* dst, uint32_t dstFormat, const void* src, uint32_t srcFormat, size_t count) {
        Convert(dst, dstFormat, src, srcFormat, count);
    }
    static void PremultiplyAlpha(void* pixels, uint32_t format, size_t count);
    static void Desaturate(void* pixels, uint32_t format, size_t count, float rWeight, float gWeight, float bWeight,
                           float amount);
    static void GammaCorrection(void* pixels, uint32_t format, size_t count, float gamma);
    static void ApplyColorMatrix(void* pixels, uint32_t format, size_t count, const JBMatrix4x4& m, float amount);
    static void Mix(void* pixels, uint32_t format, size_t count, const JBMatrix4x4& m, float amount) {
        ApplyColorMatrix(pixels, format, count, m, amount);
    }
    static void SimpleThreshold(void* pixels, uint32_t format, size_t count, uint32_t threshold);

    // Low 8 bits of trunc(v); 0 for values no integer can hold (NaN, huge).
    static uint32_t TruncByte(float v);
};
