// RUDORegion: a set of 2D polygons (y up) that scripts build, combine and
// query. Operations that merge or clean polygons run them through the
// tesselation library and take its boundary contours back; clipping by a
// polygon runs on an integer grid (RUDORegionClip.cpp); the rest works
// polygon by polygon. Every operation writes self and may read self as its
// source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jb-geometry/JBPlane.h"
#include "jb-geometry/JBPolygon2D.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBStream;
class JBTesselator;
class RUDOAbstractDrawShape;
class RUDOIndexBuffer;
class RUDOVertexBuffer;
class RUDOVertexFormat;

class RUDORegion : public virtual RUDOLuaObject {
public:
    enum : uint32_t { BOOLEAN_AND = 0, BOOLEAN_NOT = 1, BOOLEAN_OR = 2, BOOLEAN_XOR = 3 };
    enum : uint32_t { WINDING_CLOCKWISE = 0, WINDING_ANTICLOCKWISE = 1 };

    RUDO_LUA_FACTORY_CLASS(RUDORegion)
    RUDORegion() { JB_RTTI_INIT(RUDOLuaObject); }

    uint64_t GetSize() const { return mPolygons.size(); }
    void Clear();
    // The most polygons a region holds, and vertices a polygon holds (as
    // many as a path: 128 MiB of them).
    static constexpr uint32_t kMaxPolygons = 1u << 20;
    static constexpr uint32_t kMaxVertices = 1u << 24;
    void ReservePolygons(uint64_t count);
    JBPolygon2D& GetPolygon(uint64_t index) { return *mPolygons[index]; }
    const JBPolygon2D& GetPolygon(uint64_t index) const { return *mPolygons[index]; }
    // The polygon at a 0-based index, or null outside the region.
    const JBPolygon2D* FindPolygon(uint64_t index) const {
        return index < mPolygons.size() ? mPolygons[index].get() : nullptr;
    }
    void Bless();
    void Copy(const RUDORegion& source);
    void Append(const RUDORegion& a, const RUDORegion& b);
    void CopyFromTesselator(const JBTesselator& tess);

    int CombineAndTesselate(const RUDORegion& a, const RUDORegion& b, int winding);
    int Tesselate(const RUDORegion& source, int winding);
    void BooleanNot(const RUDORegion& a, const RUDORegion& b);
    // a combined with b by a BOOLEAN_ operation; false, and nothing
    // changed, for another op.
    bool Boolean(const RUDORegion& a, const RUDORegion& b, uint32_t op);
    // Each source polygon clipped by the clip region's first polygon (moved
    // by the matrix when given), and by the positive side of a line.
    void Clip(const RUDORegion& source, const RUDORegion& clip, const JBMetaAffine3D<float>* mtx);
    void Clip(const RUDORegion& source, const JBPlane2D& plane);
    // The source clipped to the side of nx·x + ny·y + d = 0 where that sum
    // is positive; false, and nothing changed, for a zero normal.
    bool ClipToLine(const RUDORegion& source, float nx, float ny, float d);
    // The first vertex that is not finite (the clip's integer grid cannot
    // place it): its polygon's and its own 0-based index and its value.
    bool FindNonFinite(uint64_t& polygon, uint64_t& vertex, JBMetaVec2D<float>& value) const;
    JBStreamResult ConvexHull(JBStream& stream, uint64_t count);
    // The hull of `count` points read at the stream's cursor, or with
    // `count` 0 of the whole stream from its start; the number read, or 0
    // (the region empty, the cursor where it was) when no hull of three
    // points results.
    uint32_t ConvexHullOfStream(JBStream& stream, uint32_t count);
    void Cull(const RUDORegion& source, uint32_t kind, bool checkArea, float minArea);
    void Edge(const RUDORegion& source, const JBMetaVec2D<float>& offset);
    // The source with each outline moved outward by `distance`; false, and
    // this region unchanged, when a moved vertex would leave the float range.
    bool Pad(const RUDORegion& source, float distance);
    void Stroke(const RUDORegion& source, float width, bool firstSide, float secondWidth, bool secondSide);
    // The source grown by `a` (given) with its overlaps merged, or with `b`
    // given too the band between the outlines moved by `a` and by `b`; with
    // neither, a copy.
    void StrokeBy(const RUDORegion& source, bool hasA, float a, bool hasB, float b);
    void SetWinding(uint32_t winding);
    void ReverseWinding(const RUDORegion& source);
    void Snap(const RUDORegion& source, float xStep, float yStep);
    void Transform(const RUDORegion& source, const JBMetaAffine2D<float>& mtx);

    bool PointInside(const JBMetaVec2D<float>& p, float pad) const;
    bool FindExtremity(JBMetaVec2D<float> direction, JBMetaVec2D<float>& vertex) const;
    bool GetDistance(const JBMetaVec2D<float>& p, float& distance, JBMetaVec2D<float>& nearest) const;
    JBStreamResult GetVertices(JBStream& stream) const;
    int GetTriangles(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices) const;
    uint32_t GetTriangles(const RUDOVertexFormat& format, RUDOVertexBuffer& vertexBuffer, RUDOIndexBuffer& indexBuffer,
                          uint32_t indexSize) const;
    // A triangulation written out: its index count and the index it starts
    // at (the index buffer's or stream's cursor in indices).
    struct TriangleRun {
        int32_t count = 0;
        uint32_t base = 0;
    };
    // Into buffers whose contents it replaces, with 2- or 4-byte indices
    // (any other size reads as 4); without a format nothing is written.
    TriangleRun WriteTriangles(const RUDOVertexFormat* format, RUDOVertexBuffer& vertexBuffer,
                               RUDOIndexBuffer& indexBuffer, uint32_t indexSize) const;
    // Appended to streams at their cursors, with 4-byte indices.
    TriangleRun WriteTriangles(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices) const;
    void Print() const;
    // Every outline as closed lines, coloured and widened by its info: through
    // the immediate drawing singleton, or any shape drawer.
    void DrawDebug() const;
    void DrawDebug(RUDOAbstractDrawShape& drawer) const;

    // Polygons from a stream of (x, y) floats and a stream of u64 counts.
    void ReadPolygons(JBStream& vertices, JBStream& counts);

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

private:
    std::vector<std::unique_ptr<JBPolygon2D>> mPolygons;
};

// Runs an operation of a region when it goes out of scope, unless released:
// a fill that fails half-way leaves its region empty.
template <class T>
class JBCleanup {
public:
    JBCleanup(T& object, void (T::*op)()) : mObject(&object), mOp(op) {}
    ~JBCleanup() {
        if (mObject) (mObject->*mOp)();
    }
    void Release() { mObject = nullptr; }
    JBCleanup(const JBCleanup&) = delete;
    JBCleanup& operator=(const JBCleanup&) = delete;

private:
    T* mObject;
    void (T::*mOp)();
};
