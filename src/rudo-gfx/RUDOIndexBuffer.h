// RUDOIndexBuffer: a GPU buffer of 16- or 32-bit vertex indices.
#pragma once

#include <cstdint>

#include "rudo-gfx/RUDOGfxBuffer.h"

class RUDOIndexBuffer : public RUDOGfxBuffer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOIndexBuffer)
    RUDOIndexBuffer() {
        JB_RTTI_INIT(RUDOGfxBuffer);
        SetTarget(INDEX_BUFFER);
    }

    // Bytes per index: 2 or 4.
    void SetIndexSize(uint32_t bytes) { mIndexSize = bytes == 2 ? 2 : 4; }
    uint32_t GetIndexSize() const { return mIndexSize; }

    uint32_t mIndexSize = 4;
};
