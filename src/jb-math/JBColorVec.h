// Floating-point colour r, g, b, a, nominally 0..1.
#pragma once

#include <cstdint>

struct JBColorVec {
    float mR, mG, mB, mA;

    void Set(float r, float g, float b, float a) {
        mR = r;
        mG = g;
        mB = b;
        mA = a;
    }
    void SetWhite() { Set(1.0f, 1.0f, 1.0f, 1.0f); }
    void SetBlack() { Set(0.0f, 0.0f, 0.0f, 1.0f); }
    // Each byte of the canonical colour / 255.
    void SetRGBA(uint32_t color);
    static JBColorVec FromRGBA(uint32_t color);
    // As the float JBColor::PackRGBA (truncated, low 8 bits kept).
    uint32_t PackRGBA() const;

    void Add(const JBColorVec& c);
    void Modulate(const JBColorVec& c);
    void Scale(float s);
    void AddClamped(const JBColorVec& c);
    void SubClamped(const JBColorVec& c);
    void Clamp();
    // Exact; a NaN is never equal.
    bool IsEqual(const JBColorVec& c) const;
    // Each component through JBInterpolate::Interpolate.
    void Lerp(uint32_t mode, const JBColorVec& from, const JBColorVec& to, float t);
};
