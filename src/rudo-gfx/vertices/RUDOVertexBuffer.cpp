// Vertex buffers: the debug print of the vertices written so far.
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"

void RUDOVertexBuffer::PrintVertices(RUDOVertexFormat* format) {
    const uint64_t b = GetCursor();
    if (b == 0 || !format) return;
    SetCursor(0);
    format->PrintVertices(*this, b);
    SetCursor(b);
}
