// RUDOVectorTesselator: the scripts' vector drawing. It keeps one current
// style, a stack of shapes (each with the style it was pushed with), the
// points pending for the next polygon, and the state of mesh emission that
// spans a whole drawing: the running depth of top faces, the depth bias and
// the vertex extra blocks written into every vertex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-vector/RUDOVectorShape.h"
#include "rudo-vector/RUDOVectorStyle.h"

class JBStream;
class JBTesselator;
class RUDOIndexBuffer;
class RUDORegion;
class RUDOVertexBuffer;
class RUDOVertexFormat;
class RUDOVectorTesselatorWriter;

class RUDOVectorTesselator : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOVectorTesselator)
    RUDOVectorTesselator() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOVectorTesselator() override;

    // Copies the current style into a new shape and pushes it; the shape.
    RUDOVectorShape* PushShape(uint32_t type);
    void PushVertex(float x, float y) { mPending.push_back({x, y}); }
    // Gives pending points to the top shape, or closes the innermost open
    // combo with the shapes above it. 0; `more` says whether shapes remain.
    int Finish();
    void ClearShapes();
    void PushTransformStep(const JBMetaAffine2D<float>& step);
    void ClearTransforms();
    void ReserveVertexExtras(uint32_t count, uint32_t size);
    // Extras a drawing may have, and bytes each: 16 MiB at most.
    static constexpr uint32_t kMaxVertexExtras = 1u << 16, kMaxVertexExtraSize = 256;
    void SetVertexExtra(uint32_t index, const void* bytes, size_t length);

    int TesselateToStreams(JBStream& vertices, JBStream& indices, const RUDOVertexFormat& format, uint32_t flags);
    int TesselateToBuffers(RUDOVertexBuffer& vertexBuffer, RUDOIndexBuffer& indexBuffer, const RUDOVertexFormat& format,
                           uint32_t indexSize, uint32_t flags);
    int TesselateToRegion(RUDORegion& region, uint32_t flags);
    // A tesselation written out: its index count (-1 on failure) and the
    // index it starts at (the index buffer's or stream's cursor in indices).
    struct IndexRun {
        int count = 0;
        uint32_t first = 0;
    };
    // Into buffers, with 2- or 4-byte indices (any other size reads as 4);
    // without a vertex format there is no layout to write: nothing.
    IndexRun TesselateInto(RUDOVertexBuffer& vertexBuffer, RUDOIndexBuffer& indexBuffer, const RUDOVertexFormat* format,
                           uint32_t indexSize, uint32_t flags);
    // Appended to streams at their cursors, with 4-byte indices.
    IndexRun TesselateInto(JBStream& vertices, JBStream& indices, const RUDOVertexFormat& format, uint32_t flags);

    // A polygon of these points in the current style, closed or open; with
    // none it takes the pending vertices at the next finish.
    void PushPolygon(const std::vector<JBMetaVec2D<float>>& points, bool closed);
    // The region's polygons as one closed combo in the current style.
    void PushRegion(const RUDORegion& region);

    // Every shape, bottom first, with its style deltas, then the end code.
    void WriteShapes(JBStream& stream, RUDOVectorTesselatorWriter& writer);
    // Replaces the shapes with those of the stream; the current style
    // becomes the style of the last record read.
    void ReadShapes(JBStream& stream);

    // Emission (used by the shapes).
    void WriteVertex(JBStream& stream, const RUDOVertexFormat& format, float x, float y, float z, float nx, float ny,
                     float nz, uint32_t color, uint32_t extra);
    void WriteTopFace(const JBTesselator& tess, JBStream& vertices, JBStream& indices, const RUDOVertexFormat& format,
                      const RUDOVectorStyle& style, float z, uint32_t color, uint32_t extra);
    void WriteWalls(const JBTesselator& tess, JBStream& vertices, JBStream& indices, const RUDOVertexFormat& format,
                    const RUDOVectorStyle& style, const JBColorVec& color, uint32_t extra);

    std::vector<RUDOVectorShape*> mShapes;
    std::vector<JBMetaVec2D<float>> mPending;
    bool mPolyClosed = false;
    float mDepthBias = 0.0f;
    float mDepthOffset = 0.0f;  // the running depth
    RUDOVectorStyle mStyle;
    bool mVerbose = false;
    std::vector<JBMetaAffine2D<float>> mTransforms;
    uint32_t mVertexExtraSize = 0;
    std::vector<std::vector<uint8_t>> mVertexExtras;
};
