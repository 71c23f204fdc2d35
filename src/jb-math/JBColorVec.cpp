/*
 * Moves colours between the packed 32-bit form and four floats, and does component-wise arithmetic
 * on the floats in place. Add, Modulate, Scale and Lerp let components leave 0..1, while PackRGBA
 * keeps just the low 8 bits, so a caller that may overshoot needs Clamp before packing: a red of
 * 1.5 becomes 382, which wraps to 126.
 */
#include "jb-math/JBColorVec.h"

#include "jb-math/JBColor.h"
#include "jb-math/JBInterpolate.h"

namespace {
// A NaN fails both comparisons and comes out unchanged.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

void JBColorVec::SetRGBA(uint32_t c) {
    mR = (float)(c & 0xffu) / 255.0f;
    mG = (float)((c >> 8) & 0xffu) / 255.0f;
    mB = (float)((c >> 16) & 0xffu) / 255.0f;
    mA = (float)(c >> 24) / 255.0f;
}

JBColorVec JBColorVec::FromRGBA(uint32_t c) {
    JBColorVec v;
    v.SetRGBA(c);
    return v;
}

uint32_t JBColorVec::PackRGBA() const { return JBColor::PackRGBA(mR, mG, mB, mA); }

void JBColorVec::Add(const JBColorVec& c) {
    mR += c.mR;
    mG += c.mG;
    mB += c.mB;
    mA += c.mA;
}

void JBColorVec::Modulate(const JBColorVec& c) {
    mR *= c.mR;
    mG *= c.mG;
    mB *= c.mB;
    mA *= c.mA;
}

void JBColorVec::Scale(float s) {
    mR *= s;
    mG *= s;
    mB *= s;
    mA *= s;
}

void JBColorVec::AddClamped(const JBColorVec& c) {
    Add(c);
    Clamp();
}

void JBColorVec::SubClamped(const JBColorVec& c) {
    mR -= c.mR;
    mG -= c.mG;
    mB -= c.mB;
    mA -= c.mA;
    // Only the lower bound is enforced: 1.5 minus 0.2 stays about 1.3, unlike AddClamped, which
    // limits both ends.
    if (mR < 0.0f) mR = 0.0f;
    if (mG < 0.0f) mG = 0.0f;
    if (mB < 0.0f) mB = 0.0f;
    if (mA < 0.0f) mA = 0.0f;
}

void JBColorVec::Clamp() {
    mR = Clamp01(mR);
    mG = Clamp01(mG);
    mB = Clamp01(mB);
    mA = Clamp01(mA);
}

bool JBColorVec::IsEqual(const JBColorVec& c) const { return mR == c.mR && mG == c.mG && mB == c.mB && mA == c.mA; }

void JBColorVec::Lerp(uint32_t mode, const JBColorVec& from, const JBColorVec& to, float t) {
    mR = JBInterpolate::Interpolate(mode, from.mR, to.mR, t);
    mG = JBInterpolate::Interpolate(mode, from.mG, to.mG, t);
    mB = JBInterpolate::Interpolate(mode, from.mB, to.mB, t);
    mA = JBInterpolate::Interpolate(mode, from.mA, to.mA, t);
}
