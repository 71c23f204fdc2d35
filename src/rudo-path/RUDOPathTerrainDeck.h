// Terrain rules by terrain index (a tile value's low 28 bits, 1-based): a
// passability mask and a vector of floats per index.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOPathTerrainDeck : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPathTerrainDeck)
    RUDOPathTerrainDeck() { JB_RTTI_INIT(RUDOLuaObject); }

    // The most floats a deck's vectors hold, all indices together.
    static constexpr uint64_t kMaxFloats = uint64_t(1) << 24;

    // Masks all 0xFFFFFFFF, vectors all 0 (earlier values are lost). More
    // than kMaxFloats values in all are refused: false, nothing changed.
    // Memory that cannot be had leaves the deck empty.
    bool Reserve(uint32_t deckSize, uint32_t vectorSize);
    // 0 for an index outside 1..deck size: such a terrain passes no mask test.
    uint32_t GetMask(uint32_t index) const { return index >= 1 && index <= mMasks.Size() ? mMasks[index - 1] : 0u; }
    // The vector of an index, or null outside 1..deck size (read as zeros).
    const float* GetVector(uint32_t index) const;

    JBLeanArray<uint32_t> mMasks;
    JBLeanArray<float> mVectors;
    uint32_t mDeckSize = 0;
    uint32_t mVectorSize = 0;
};
