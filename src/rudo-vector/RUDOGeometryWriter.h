// RUDOGeometryWriter: a per-context singleton whose class functions write
// and edit vertex data in byte streams through a vertex format: box
// geometry, colour blends (flat, inside a region, from an image by normal
// direction, along a gradient), coordinate snapping and moving, merging of
// duplicate vertices, index offsets, and the copy of vertex and index
// streams into GPU buffers. A span is the part of a stream from its cursor:
// `length` bytes, of which the whole vertices count.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBStream;
class RUDOImage;
class RUDOIndexBuffer;
class RUDOMesh;
class RUDORegion;
class RUDOVertexBuffer;
class RUDOVertexFormat;

class RUDOGeometryWriter : public JBContextClass<RUDOGeometryWriter, RUDOLuaObject> {
public:
    enum : uint32_t { COLOR_ADD = 0, COLOR_MULTIPLY = 1, COLOR_OVERWRITE = 2, COLOR_SUBTRACT = 3 };

    RUDO_LUA_SINGLETON_CLASS(RUDOGeometryWriter)
    RUDOGeometryWriter() { JB_RTTI_INIT(RUDOLuaObject); }

    // Rewinds both streams and copies `vertexLength` bytes into the vertex
    // buffer and `indexLength / 4` indices, converted to `indexSize`, into
    // the index buffer; an empty index stream gives the indices 0 .. n-1 of
    // the whole vertices. Indices that do not fit 16 bits make a buffer asked
    // for 2-byte indices take 4-byte ones instead (its index size says so).
    // Returns the index buffer's index count.
    static uint32_t WriteBuffers(const RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                 JBStream& indices, uint64_t indexLength, RUDOVertexBuffer& vertexBuffer,
                                 RUDOIndexBuffer& indexBuffer, uint32_t indexSize);
    // The same into new buffers held by a new mesh: triangles, one element
    // per index, bounds those of the whole vertices (left empty when there
    // are none). The mesh is unheld until the caller holds or pushes it.
    static RUDOMesh* GetMesh(RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength, JBStream& indices,
                             uint64_t indexLength, uint32_t indexSize);

    // The bytes of a stream from its cursor to its end (0 past the end).
    static uint64_t SpanRest(JBStream& stream);
    // WriteBuffers and GetMesh of spans that start at the streams' cursors:
    // their bytes are copied out first, since the copy reads its streams
    // from their start.
    static uint32_t WriteSpansToBuffers(const RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                        JBStream& indices, uint64_t indexLength, RUDOVertexBuffer& vertexBuffer,
                                        RUDOIndexBuffer& indexBuffer, uint32_t indexSize);
    static RUDOMesh* GetMeshOfSpans(RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                    JBStream& indices, uint64_t indexLength, uint32_t indexSize);

    // 36 vertices (coordinate and normal) of the box's six faces.
    static void WriteBox(const RUDOVertexFormat& format, JBStream& stream, const JBMetaVec3D<float>& min,
                         const JBMetaVec3D<float>& max);
    static void ApplyColorToVertex(const RUDOVertexFormat& format, JBStream& stream, uint32_t mode,
                                   const JBColorVec& color);
    static void ApplyColor(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, uint32_t mode,
                           const JBColorVec& color);
    static void ApplyColor(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, uint32_t mode,
                           const RUDORegion& region, float pad, const JBColorVec& color);
    static void ApplyLightFromImage(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, uint32_t mode,
                                    const RUDOImage& image, bool gradient, float near, float far,
                                    const JBMetaVec3D<float>& start, const JBMetaVec3D<float>& end);
    // The same with the image read from a file for this call only; false,
    // and nothing changed, when it does not load.
    static bool ApplyLightFromImageFile(const RUDOVertexFormat& format, JBStream& stream, uint64_t length,
                                        uint32_t mode, const char* path, bool gradient, float near, float far,
                                        const JBMetaVec3D<float>& start, const JBMetaVec3D<float>& end);
    static void ApplyLinearGradient(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, uint32_t mode,
                                    const JBMetaVec3D<float>& start, const JBMetaVec3D<float>& end,
                                    const JBColorVec& first, const JBColorVec& second, bool clampStart, bool clampEnd);
    static void SnapCoords(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, float x, float y,
                           float z);
    static void TranslateCoords(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, float x, float y,
                                float z);
    static void OffsetIndices(JBStream& stream, uint64_t length, int32_t offset);
    // Merges the vertices from the cursor on that the format cannot tell
    // apart and rewrites (or, for an empty index stream, creates) the
    // indices. Index values outside the vertices are left as they are.
    static void PruneVertices(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices);
};
