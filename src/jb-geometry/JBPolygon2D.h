// JBPolygon2D: a simple 2D polygon, an ordered ring of vertices (the last
// connects back to the first) with cached information about it: whether it
// is known yet, its winding, convexity, self-intersection, area and bounds.
// Bless computes that information; every vertex edit forgets it (info 0).
//
// Clockwise and anticlockwise refer to a y-up coordinate system.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-stream/JBStream.h"

class JBPolygon2D {
public:
    // Bits of the info word.
    enum : uint32_t {
        POLY_KNOWN_BIT = 1,
        POLY_CLOCKWISE_BIT = 2,
        POLY_CONCAVE_BIT = 4,
        POLY_COMPLEX_BIT = 8,
        POLY_CORRUPT_BIT = 16,
    };
    // Info values produced by Bless.
    enum : uint32_t {
        POLY_UNKNOWN = 0,
        POLY_ANTICLOCKWISE_CONVEX = 1,
        POLY_CLOCKWISE_CONVEX = 3,
        POLY_ANTICLOCKWISE_CONCAVE = 5,
        POLY_CLOCKWISE_CONCAVE = 7,
        POLY_COMPLEX = 9,
        POLY_CORRUPT = 17,
    };
    // Queries of Check.
    enum : uint32_t {
        IS_VALID = 0,
        IS_INVALID = 1,
        IS_COMPLEX = 2,
        IS_CORRUPT = 3,
        IS_KNOWN = 4,
        IS_UNKNOWN = 5,
        IS_CONVEX = 6,
        IS_CONCAVE = 7,
        IS_CLOCKWISE = 8,
        IS_ANTICLOCKWISE = 9,
        IS_CLOCKWISE_CONVEX = 10,
        IS_CLOCKWISE_CONCAVE = 11,
        IS_ANTICLOCKWISE_CONVEX = 12,
        IS_ANTICLOCKWISE_CONCAVE = 13,
    };
    // Sort modes of BuildConvexHull.
    enum : uint32_t {
        SORT_NONE = 0,   // points already sorted by x, then y
        SORT_RADIX = 1,  // by the key count * x + y
        SORT_QUICK = 2,  // by x, ties by y
    };
    // PointInside results.
    enum : uint32_t {
        POINT_OUTSIDE = 0,
        POINT_INSIDE = 1,
        POINT_ON_BOUNDARY = 2,
    };

    uint32_t mInfo;
    float mArea;
    JBMetaRect<float> mBounds;
    JBLeanArray<JBMetaVec2D<float>> mVertices;

    JBPolygon2D();
    JBPolygon2D(const JBPolygon2D&) = delete;
    JBPolygon2D& operator=(const JBPolygon2D&) = delete;
    ~JBPolygon2D();

    // Recomputes bounds, area and info and returns info. With fewer than 3
    // vertices info becomes 17 and bounds and area are left as they were.
    uint32_t Bless();
    bool Check(uint32_t query) const;

    uint64_t GetSize() const { return mVertices.size; }
    // Vertex i modulo the vertex count ((0, 0) for a polygon without vertices).
    const JBMetaVec2D<float>& GetVertex(uint64_t i) const;
    // An index outside the ring writes nothing.
    void SetVertex(uint64_t i, const JBMetaVec2D<float>& p);
    void SetVertex(uint64_t i, float x, float y);
    // 0, or 2 when the array cannot grow (then nothing changes).
    uint32_t SetVertices(const JBMetaVec2D<float>* points, uint64_t count);
    uint32_t ReserveVertices(uint64_t count);
    // Copies info, area and bounds and the vertices. 0, or 2 out of memory.
    uint32_t Copy(const JBPolygon2D& other);

    void ReverseWinding();
    // Each coordinate whose grid is not 0 goes to the nearest grid line.
    void Snap(float xGrid, float yGrid);
    // Moves every vertex. A known polygon keeps its info, with the winding
    // flipped by a mirroring transform, and its bounds and area follow the
    // transform; a transform that flattens it (determinant 0) forgets it.
    void Transform(const JBMetaAffine2D<float>& mtx);

    // Distance to the nearest edge and the nearest point on it. False only
    // for a polygon without vertices.
    bool GetDistance(const JBMetaVec2D<float>& p, float& distance, JBMetaVec2D<float>& nearest) const;
    // 0 outside, 1 inside, 2 on the boundary. A non-zero pad first tests the
    // distance to the outline: within |pad| gives 2 for a positive pad and 0
    // for a negative one.
    uint32_t PointInside(const JBMetaVec2D<float>& p, float pad = 0.0f) const;

    // Replaces the vertices by the convex hull of count points (two floats
    // each) read from the stream, and blesses. {0, hull count} on success.
    JBStreamResult ReadVertices(JBStream& stream, uint64_t count, uint32_t sortMode);

    // Convex hull by the monotone chain: anticlockwise, starting at the first
    // sorted point, no collinear points. Sorts `points` in place (modes 1, 2).
    // `out` needs room for 2 * count points. Returns {0, hull count}.
    static JBStreamResult BuildConvexHull(JBMetaVec2D<float>* out, JBMetaVec2D<float>* points, uint64_t count,
                                          uint32_t sortMode);
};
