// RUDOBlendMode: how a drawn colour combines with the target's: the
// equation and the source and destination factors (engine enumeration
// values).
#pragma once

#include <cstdint>

#include "jb-gfx/JGLEnum.h"

struct RUDOBlendMode {
    uint32_t mEquation = JGL_BLEND_MODE_ADD;
    uint32_t mSourceFactor = JGL_BLEND_FACTOR_ONE;
    uint32_t mDestFactor = JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;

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
