// A mesh's elements read back as primitives (points, lines, triangles) on
// the CPU: the primitive record, the reader interface the spatial trees
// build from, and the accessor that reads a mesh's vertex buffer through
// its vertex format without copying it. The barycentric weights decide
// which triangles a point or a ray's crossing lies in.
#pragma once

#include <algorithm>
#include <cstdint>

#include "jb-math/JBBox.h"
#include "jb-math/JBMetaVec3D.h"

class RUDOIndexBuffer;
class RUDOMesh;
class RUDOVertexFormat;
struct RUDOVertexAttribute;

struct RUDOMeshPrim {
    uint32_t mIndex = 0;
    uint32_t mTotalVertices = 0;
    JBMetaVec3D<float> mVertices[3];

    // The box of the first vertex grown by the others it has.
    JBBox GetBounds() const;
};

// The box around a primitive's vertices, minimum and maximum put in order.
JBBox RUDOMeshPrimBounds(const RUDOMeshPrim& prim);

class RUDOMeshPrimReader {
public:
    virtual ~RUDOMeshPrimReader() = default;
    virtual uint32_t GetTotalPrims() const = 0;
    // False when the primitive cannot be read.
    virtual bool GetPrim(uint32_t index, RUDOMeshPrim& prim) const = 0;
};

class RUDOMeshPrimAccessor : public RUDOMeshPrimReader {
public:
    // False without a vertex format, a vertex buffer at the 0-based slot or
    // a coordinate attribute; a primitive type outside the known ones binds
    // with no primitives.
    bool Init(RUDOMesh& mesh, uint32_t slot);

    // The element's coordinate; (0, 0, 0) when it cannot be read.
    JBMetaVec3D<float> GetVertex(uint32_t element) const;
    // False when the element names an index past the index buffer or a
    // vertex past the vertex bytes: such a vertex is never read.
    bool ReadVertex(uint32_t element, JBMetaVec3D<float>& out) const;

    // RUDOMeshPrimReader. A primitive fails for an unknown primitive type and
    // for any vertex ReadVertex refuses.
    uint32_t GetTotalPrims() const override { return mTotalPrims; }
    // Of `count` primitives from `first`, how many are the mesh's: a range
    // past its primitives reads none of them (not wrapped-round copies).
    uint32_t CountFrom(uint32_t first, uint32_t count) const {
        return first < mTotalPrims ? std::min(count, mTotalPrims - first) : 0u;
    }
    bool GetPrim(uint32_t index, RUDOMeshPrim& prim) const override;

    // The primitive count of `totalElements` elements drawn as `primType`.
    static uint32_t CountPrims(uint32_t primType, uint32_t totalElements);

    RUDOMesh* mMesh = nullptr;
    RUDOVertexFormat* mFormat = nullptr;
    uint32_t mTotalPrims = 0;
    const RUDOVertexAttribute* mCoordAttr = nullptr;
    const uint8_t* mVertexData = nullptr;
    RUDOIndexBuffer* mIndexBuffer = nullptr;

private:
    uint64_t mVertexBytes = 0;
    // The index buffer's bytes as Init found them, and the fast path for
    // plain float coordinates.
    const uint8_t* mIndexData = nullptr;
    uint64_t mTotalIndices = 0;
    uint32_t mIndexSize = 0;
    uint32_t mFloatComponents = 0;
    uint32_t mPrimType = 0;
    uint32_t mTotalElements = 0;
};

// Weights of a, b and c for the point; see the .cpp for the formulas. The
// 3D form measures the point's projection onto the triangle's plane.
JBMetaVec3D<float> ComputeBarycentric3D(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                        const JBMetaVec3D<float>& c, const JBMetaVec3D<float>& p);
JBMetaVec3D<float> ComputeBarycentric2D(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                        const JBMetaVec3D<float>& c, const JBMetaVec3D<float>& p);
// All three weights at least 0 (edges and corners inside); NaN is outside.
inline bool RUDOMeshWeightsInside(const JBMetaVec3D<float>& w) { return w.x >= 0.0f && w.y >= 0.0f && w.z >= 0.0f; }

// The crossing of the line origin + t * direction with the triangle's
// plane, when the crossing lies in the triangle (t may be negative).
bool JBIntersectRayTriangle(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                            const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c,
                            float& t, JBMetaVec3D<float>& point);
