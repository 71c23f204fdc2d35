// RUDOVertexBuffer: a GPU buffer of vertices with the vertex format that
// describes its bytes.
#pragma once

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/vertices/RUDOGfxBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"

class RUDOVertexBuffer : public RUDOGfxBuffer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOVertexBuffer)
    RUDOVertexBuffer() { JB_RTTI_INIT(RUDOGfxBuffer); }

    void SetFormat(RUDOVertexFormat* format) { mFormat = format; }
    RUDOVertexFormat* GetVertexFormat() override { return mFormat; }
    // Prints the vertices before the cursor, which stays.
    void PrintVertices(RUDOVertexFormat* format);
    // The box round the whole vertices of the first `length` bytes, read
    // from the start; false without one (the cursor then back at 0).
    bool ComputeBounds(const RUDOVertexFormat& format, uint64_t length, JBBox& box);
    // How many whole vertices of the format fit in `length` bytes (0 without
    // a format or for a format of no size); how many elements of `size`
    // bytes fit in the whole buffer (0 for size 0).
    static uint64_t CountVertices(const RUDOVertexFormat* format, uint64_t length);
    uint64_t CountElementsOfSize(uint64_t size) { return size ? GetLength() / size : 0; }

    JBStrongPtr<RUDOVertexFormat> mFormat;
};
