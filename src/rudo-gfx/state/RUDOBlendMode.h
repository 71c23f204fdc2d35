// RUDOBlendMode: how a drawn colour combines with the target's: the
// equation and the source and destination factors (engine enumeration
// values). The default blends premultiplied colours: add, one, one minus
// source alpha. Scripts read and write the three values in the order
// equation, source, destination (RUDOBlendModeLua.h).
#pragma once

#include <cstdint>

#include "jb-gfx/JGLEnum.h"

struct RUDOBlendMode {
    uint32_t mEquation = JGL_BLEND_MODE_ADD;
    uint32_t mSourceFactor = JGL_BLEND_FACTOR_ONE;
    uint32_t mDestFactor = JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;

    void SetBlend(uint32_t equation, uint32_t sourceFactor, uint32_t destFactor) {
        mEquation = equation;
        mSourceFactor = sourceFactor;
        mDestFactor = destFactor;
    }
    // The factors first, as the GPU cache's setter takes them.
    void Init(uint32_t sourceFactor, uint32_t destFactor, uint32_t equation) {
        mSourceFactor = sourceFactor;
        mDestFactor = destFactor;
        mEquation = equation;
    }
    bool operator==(const RUDOBlendMode& o) const {
        return mEquation == o.mEquation && mSourceFactor == o.mSourceFactor && mDestFactor == o.mDestFactor;
    }
    bool operator!=(const RUDOBlendMode& o) const { return !(*this == o); }
};
