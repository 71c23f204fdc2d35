// Terrain deck: masks and terrain vectors by terrain index.
#include "rudo-path/RUDOPathTerrainDeck.h"

// One flat float array serves all terrain indices: Reserve sizes it and GetVector returns a
// pointer into it, good only until the next Reserve.
bool RUDOPathTerrainDeck::Reserve(uint32_t deckSize, uint32_t vectorSize) {
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (uint64_t(deckSize) * vectorSize > kMaxFloats) return false;
    mMasks.Resize(0);
    mVectors.Resize(0);
    mDeckSize = mVectorSize = 0;
    const uint64_t floats = uint64_t(deckSize) * vectorSize;
    if (mMasks.ResizeAndFill(deckSize, 0xFFFFFFFFu) != 0 || mVectors.ResizeAndFill(floats, 0.0f) != 0) {
        mMasks.Resize(0);
        mVectors.Resize(0);
        return true;
    }
    mDeckSize = deckSize;
    mVectorSize = vectorSize;
    return true;
}

const float* RUDOPathTerrainDeck::GetVector(uint32_t index) const {
    if (index < 1 || index > mDeckSize || mVectorSize == 0) return nullptr;
    // Index 3 with vectors of 4 starts at float 8.
    return mVectors.Data() + uint64_t(index - 1) * mVectorSize;
}
