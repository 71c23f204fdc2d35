/*
 * Allocates, clock-seeds and frees the generator state; generators made within the same second
 * start with equal sequences.
 */
#include "rudo-datautil/RUDOMath.h"

#include <ctime>

#include "jb-core/jb_alloc.h"

JBSfmtGenerator::JBSfmtGenerator() {
    mState = static_cast<JBSfmtState*>(jb_calloc(1, sizeof(JBSfmtState)));
    JBSfmt::InitGenRand(*mState, static_cast<uint32_t>(std::time(nullptr)));
}

JBSfmtGenerator::~JBSfmtGenerator() { jb_free(mState); }
