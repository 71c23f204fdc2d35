#include "rudo-vector/RUDOGeometryWriter.h"

#include "jb-stream/JBStream.h"
#include "rudo-gfx/RUDOIndexBuffer.h"
#include "rudo-gfx/RUDOVertexBuffer.h"
#include "rudo-gfx/RUDOVertexFormat.h"

uint32_t RUDOGeometryWriter::WriteBuffers(const RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                          JBStream& indices, uint64_t indexLength, RUDOVertexBuffer& vertexBuffer,
                                          RUDOIndexBuffer& indexBuffer, uint32_t indexSize) {
    vertices.SetCursor(0);
    indices.SetCursor(0);

    vertexBuffer.Reserve(vertexLength);
    vertexBuffer.CopyFromStream(vertices, vertexLength);
    vertexBuffer.ScheduleForGPUUpdate();

    const uint64_t count = indexLength / 4;
    const uint32_t vertexSize = format.mVertexSize;
    const uint64_t vertexCount = vertexSize ? vertexBuffer.GetLength() / vertexSize : 0;
    // Narrow indices would silently draw other triangles once a mesh has more
    // than 65,536 vertices: such a buffer takes 4-byte indices.
    uint32_t size = indexSize == 2 ? 2 : 4;
    if (size == 2) {
        if (count == 0) {
            if (vertexCount > 0x10000) size = 4;
        } else {
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t value = 0;
                if (indices.ReadBytes(&value, 4).size != 4) value = 0;
                if (value > 0xFFFF) {
                    size = 4;
                    break;
                }
            }
            indices.SetCursor(0);
        }
    }
    indexBuffer.SetIndexSize(size);
    if (count != 0) {
        indexBuffer.CopyFromStream(indices, count * 4, 4);
    } else {
        indexBuffer.Reserve(vertexCount * size);
        for (uint64_t i = 0; i < vertexCount; ++i) indexBuffer.WriteIndex(uint32_t(i));
        indexBuffer.ScheduleForGPUUpdate();
    }
    return uint32_t(indexBuffer.GetLength() / indexBuffer.GetIndexSize());
}
