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

    JBStrongPtr<RUDOVertexFormat> mFormat;
};
