// RUDOGeometryWriter: operations on vertex and index data built in byte
// streams. WriteBuffers copies a vertex stream and a stream of 32-bit
// indices into a GPU vertex buffer and index buffer; every tesselation into
// buffers ends with it.
#pragma once

#include <cstdint>

class JBStream;
class RUDOIndexBuffer;
class RUDOVertexBuffer;
class RUDOVertexFormat;

class RUDOGeometryWriter {
public:
    // Rewinds both streams and copies `vertexLength` bytes into the vertex
    // buffer and `indexLength / 4` indices, converted to `indexSize`, into
    // the index buffer; an empty index stream gives the indices 0 .. n-1 of
    // the whole vertices. Indices that do not fit 16 bits make a buffer asked
    // for 2-byte indices take 4-byte ones instead (its index size says so).
    // Returns the index buffer's index count.
    static uint32_t WriteBuffers(const RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                 JBStream& indices, uint64_t indexLength, RUDOVertexBuffer& vertexBuffer,
                                 RUDOIndexBuffer& indexBuffer, uint32_t indexSize);
};
