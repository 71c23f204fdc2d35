// Clipping of one polygon by another polygon or by a line (keeping the
// positive side of a JBPlane2D). The outlines become doubly linked rings of
// clip vertices; the crossings of the two outlines are inserted into both,
// classified as entering or leaving, and the result outlines are traced by
// switching rings at each crossing. Results are written as flat streams: two
// floats per output point, one u64 point count per output polygon.
//
// Clip vertices come from LNVertexFactory, a fixed pool over a byte buffer,
// with the heap as overflow.
#pragma once

#include <cstdint>

#include "jb-geometry/JBPlane.h"
#include "jb-geometry/JBPolygon2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBStream.h"

struct LNClipVertex {
    enum : uint32_t {
        KIND_UNCLASSIFIED = 0,  // an intersection not yet classified
        KIND_ORDINARY = 1,      // a corner, or an intersection that does not switch rings
        KIND_ENTERING = 2,
        KIND_LEAVING = 3,
    };

    float x, y;
    LNClipVertex* next;
    LNClipVertex* prev;
    LNClipVertex* nextCorner;  // the next corner of the ring, skipping intersections
    uint32_t kind;
    LNClipVertex* neighbour;  // the same crossing in the other ring or the line list
    float dir[2];             // unit direction of the edge the record lies on
    float distance;           // position along that edge: point . direction
    uint8_t visited;
};

class LNVertexFactory : public JBByteStream {
public:
    LNVertexFactory() = default;
    ~LNVertexFactory() override;

    // A zeroed record: from the pool while it lasts, then from the heap.
    // Null only when the heap is exhausted.
    LNClipVertex* Alloc();
    // True when the record lies in the pool's buffer.
    bool Owns(const LNClipVertex* v) const;
};

class LNPolygonClipper {
public:
    struct Ring {
        LNClipVertex* first = nullptr;
        uint64_t count = 0;
        bool failed = false;  // a record could not be allocated
    };

    // Ring of the polygon's corners, anticlockwise whatever the polygon's
    // winding; duplicate, straight and reversing vertices are left out.
    static Ring BuildRing(LNVertexFactory& factory, const JBMetaVec2D<float>* v, uint64_t n);
    static void FreeRing(LNVertexFactory& factory, LNClipVertex* first);

    // Clips polygon A by polygon B (moved by the affine when one is given)
    // and writes A intersected with B. Returns the number of polygons written.
    static uint64_t ClipToPolygon(const JBPolygon2D& a, const JBPolygon2D& b, const JBMetaAffine3D<float>* mtx,
                                  JBStream& vertices, JBStream& counts);
    // Writes the part of the polygon on the positive side of the line.
    static uint64_t ClipToLine(const JBPolygon2D& polygon, const JBPlane2D& line, JBStream& vertices, JBStream& counts);

    // Building blocks, exposed for tests.
    static bool IntersectEdges(const LNClipVertex* a, const LNClipVertex* b, JBMetaVec2D<float>& point);
    static bool IntersectEdgeLine(const LNClipVertex* a, const JBPlane2D& line, JBMetaVec2D<float>& point);
    // Classifies the intersections of a ring (prev links) or of the line list
    // (prev null on the first record).
    static void Classify(LNClipVertex* first, bool isLineList, uint64_t count);
    static uint64_t Trace(LNClipVertex* ringA, uint64_t countA, LNClipVertex* other, bool otherIsLine,
                          uint64_t countOther, JBStream& vertices, JBStream& counts);
};
