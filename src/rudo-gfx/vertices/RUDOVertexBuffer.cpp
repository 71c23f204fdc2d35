// Vertex buffers: the debug print of the vertices written so far, and their bounds.
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"

void RUDOVertexBuffer::PrintVertices(RUDOVertexFormat* format) {
    const uint64_t b = GetCursor();
    if (b == 0 || !format) return;
    SetCursor(0);
    format->PrintVertices(*this, b);
    SetCursor(b);
}

uint64_t RUDOVertexBuffer::CountVertices(const RUDOVertexFormat* format, uint64_t length) {
    const uint32_t vertexSize = format ? format->mVertexSize : 0;
    return vertexSize ? length / vertexSize : 0;
}

bool RUDOVertexBuffer::ComputeBounds(const RUDOVertexFormat& format, uint64_t length, JBBox& box) {
    SetCursor(0);
    if (format.ComputeBounds(box, *this, length)) return true;
    SetCursor(0);
    return false;
}
