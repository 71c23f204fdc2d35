// Primitives of a mesh read back on the CPU, and the mesh's queries over
// them (point picking, ray casts, outlines, coordinate export), which walk
// every primitive through the accessor.
//
// Sections: primitive counts and the accessor; barycentric weights and the
// ray crossing; the mesh's queries.
#include "rudo-vector/RUDOMeshPrim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jb-stream/JBStream.h"
#include "rudo-vector/JBTesselator.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"

// --- primitive counts and the accessor ---------------------------------------------------

JBBox RUDOMeshPrimBounds(const RUDOMeshPrim& p) {
    JBBox b;
    b.mMin = b.mMax = p.mVertices[0];
    // The k < 3 bound keeps a larger count from reading past mVertices, and a count of 0 still
    // gives the box of mVertices[0].
    for (uint32_t k = 1; k < p.mTotalVertices && k < 3; ++k) {
        const JBMetaVec3D<float>& v = p.mVertices[k];
        // fmin and fmax return the other operand when one is NaN, so a NaN coordinate drops out as
        // soon as another vertex has a number there.
        b.mMin = {std::fmin(b.mMin.x, v.x), std::fmin(b.mMin.y, v.y), std::fmin(b.mMin.z, v.z)};
        b.mMax = {std::fmax(b.mMax.x, v.x), std::fmax(b.mMax.y, v.y), std::fmax(b.mMax.z, v.z)};
    }
    return b;
}

JBBox RUDOMeshPrim::GetBounds() const { return RUDOMeshPrimBounds(*this); }

// Elements that do not complete a primitive are dropped: 7 elements make 2 triangles, or 5 in a
// strip or fan. A loop has as many segments as elements because its last one closes back to
// element 0. The strip and fan guards keep the unsigned subtraction from wrapping on short counts.
uint32_t RUDOMeshPrimAccessor::CountPrims(uint32_t primType, uint32_t t) {
    switch (primType) {
        case JGL_PRIM_POINTS:
        case JGL_PRIM_LINE_LOOP: return t;
        case JGL_PRIM_LINES: return t / 2;
        case JGL_PRIM_LINE_STRIP: return t >= 1 ? t - 1 : 0;
        case JGL_PRIM_TRIANGLES: return t / 3;
        case JGL_PRIM_TRIANGLE_FAN:
        case JGL_PRIM_TRIANGLE_STRIP: return t >= 2 ? t - 2 : 0;
        default: return 0;
    }
}

bool RUDOMeshPrimAccessor::Init(RUDOMesh& mesh, uint32_t slot) {
    RUDOVertexFormat* format = mesh.GetVertexFormat(slot);
    RUDOVertexBuffer* buffer = mesh.GetVertexBuffer(slot);
    if (!format || !buffer) return false;
    const RUDOVertexAttribute* coord = format->GetAttributeByUse(RUDOVertexFormat::ATTRIBUTE_COORD, 0);
    if (!coord) return false;
    // No member is written before this point, so an Init that fails leaves the accessor as it was.
    // The pointers stored from here on are borrowed from the mesh's buffers.
    mMesh = &mesh;
    mFormat = format;
    mCoordAttr = coord;
    mVertexData = static_cast<const uint8_t*>(buffer->GetBuffer());
    mVertexBytes = mVertexData ? buffer->GetLength() : 0;
    mIndexBuffer = mesh.GetIndexBuffer();
    // Without an index buffer the index fields keep whatever they held; ReadVertex tests
    // mIndexBuffer before using them.
    if (mIndexBuffer) {
        mIndexSize = mIndexBuffer->GetIndexSize();
        mIndexData = static_cast<const uint8_t*>(mIndexBuffer->GetBuffer());
        mTotalIndices = mIndexData ? mIndexBuffer->GetLength() / mIndexSize : 0;
    }
    // Nonzero selects the direct float copy in ReadVertex. It is capped at 3, so a fourth
    // component is never copied; 0 sends the attribute through UnpackAttribute.
    mFloatComponents = coord->mType == JGL_TYPE_FLOAT && coord->mSize >= 1 ? std::min(coord->mSize, 3u) : 0;
    mPrimType = mesh.mPrimType;
    mTotalElements = mesh.mTotalElements;
    // An element past the index buffer, or (without one) past the last
    // vertex the bytes begin, is never read: the primitives past them fail
    // anyway. The element count is a script's or a save's number, so
    // without this bound a count of billions over a few vertices would make
    // every pick, ray and tree walk billions of primitives that are not
    // there. (A line loop's closing segment wraps to element 0 only when
    // the count is within the buffers, so it keeps its answer.)
    const uint64_t vertexSize = format->mVertexSize;
    // The vertex count rounds up because a cut-off last vertex may still hold its whole
    // coordinate. With 100 bytes and a stride of 16 this gives 7, and ReadVertex then decides
    // whether vertex 6, at byte 96, has enough bytes. With an index buffer only the indices are
    // counted here; an index naming a missing vertex is caught on reading.
    const uint64_t readable =
        mIndexBuffer ? mTotalIndices : (vertexSize ? (mVertexBytes + vertexSize - 1) / vertexSize : 0);
    mTotalPrims = CountPrims(mPrimType, static_cast<uint32_t>(std::min<uint64_t>(mTotalElements, readable)));
    return true;
}

bool RUDOMeshPrimAccessor::ReadVertex(uint32_t element, JBMetaVec3D<float>& out) const {
    // Cleared ahead of every check, so a refused read leaves the origin in out; GetVertex returns
    // exactly that.
    out = {0.0f, 0.0f, 0.0f};
    if (!mMesh || !mFormat || !mCoordAttr || !mVertexData || mTotalElements == 0) return false;
    // The wrap serves the closing segment of a line loop: with 4 elements, segment 3 asks for
    // element 4 and gets element 0.
    uint32_t e = element < mTotalElements ? element : element % mTotalElements;
    if (mIndexBuffer) {
        // This also covers an index buffer without data, whose mTotalIndices is 0, so the null
        // mIndexData is not dereferenced.
        if (e >= mTotalIndices) return false;
        if (mIndexSize == 4) {
            std::memcpy(&e, mIndexData + uint64_t(e) * 4, 4);
        } else {
            uint16_t narrow;
            std::memcpy(&narrow, mIndexData + uint64_t(e) * 2, 2);
            e = narrow;
        }
    }
    // The whole attribute must lie within the bytes, even where fewer components are copied: four
    // floats need 16 bytes though only 12 are used. The offset is computed in 64 bits, since a
    // large index times the stride can exceed 32.
    const uint64_t width = uint64_t(RUDOVertexFormat::TypeWidth(mCoordAttr->mType)) * mCoordAttr->mSize;
    const uint64_t at = uint64_t(e) * mFormat->mVertexSize + mCoordAttr->mOffset;
    if (width == 0 || at + width > mVertexBytes) return false;
    if (mFloatComponents) {
        // Components the attribute lacks stay 0, so a two-component coordinate lies in the plane z
        // = 0.
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(xyz, mVertexData + at, mFloatComponents * sizeof(float));
        out = {xyz[0], xyz[1], xyz[2]};
        return true;
    }
    const RUDOVertexValue v = RUDOVertexFormat::UnpackAttribute(*mCoordAttr, mVertexData + at, 0.0f, 0.0f, 1.0f);
    out = {v.x, v.y, v.z};
    return true;
}

JBMetaVec3D<float> RUDOMeshPrimAccessor::GetVertex(uint32_t element) const {
    JBMetaVec3D<float> v;
    ReadVertex(element, v);
    return v;
}

// The index is not checked against mTotalPrims: past the end, ReadVertex would wrap elements round
// to earlier ones, so callers limit the range with GetTotalPrims or CountFrom. On failure prim may
// already be partly overwritten, and vertices beyond mTotalVertices keep what an earlier call left
// there.
bool RUDOMeshPrimAccessor::GetPrim(uint32_t i, RUDOMeshPrim& prim) const {
    uint32_t e[3] = {0, 0, 0};
    uint32_t n = 0;
    switch (mPrimType) {
        case JGL_PRIM_POINTS: n = 1, e[0] = i; break;
        case JGL_PRIM_LINES: n = 2, e[0] = 2 * i, e[1] = 2 * i + 1; break;
        case JGL_PRIM_LINE_LOOP:
        case JGL_PRIM_LINE_STRIP: n = 2, e[0] = i, e[1] = i + 1; break;
        case JGL_PRIM_TRIANGLES: n = 3, e[0] = 3 * i, e[1] = 3 * i + 1, e[2] = 3 * i + 2; break;
        case JGL_PRIM_TRIANGLE_FAN: n = 3, e[0] = 0, e[1] = i + 1, e[2] = i + 2; break;
        case JGL_PRIM_TRIANGLE_STRIP:
            // Odd triangles swap their first two elements, so that all keep the strip's winding:
            // triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3.
            n = 3, e[0] = (i & 1) ? i + 1 : i, e[1] = (i & 1) ? i : i + 1, e[2] = i + 2;
            break;
        default: return false;
    }
    prim.mIndex = i;
    prim.mTotalVertices = n;
    for (uint32_t k = 0; k < n; ++k)
        if (!ReadVertex(e[k], prim.mVertices[k])) return false;
    return true;
}

// --- barycentric weights and the ray crossing ---------------------------------------------

// Computed in double: the weights decide inside or outside at the edges,
// where float cancellation would flip shared-edge hits.
JBMetaVec3D<float> ComputeBarycentric3D(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                        const JBMetaVec3D<float>& c, const JBMetaVec3D<float>& p) {
    // Solves p - a = wb * (b - a) + wc * (c - a) in the least-squares sense, which drops the part
    // of p off the plane. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,1,5): uu = ww = 16,
    // wu = 0, qu = qw = 4 and d = 256, so the weights are 0.5, 0.25, 0.25 whatever p.z is.
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double wx = double(c.x) - a.x, wy = double(c.y) - a.y, wz = double(c.z) - a.z;
    const double qx = double(p.x) - a.x, qy = double(p.y) - a.y, qz = double(p.z) - a.z;
    const double uu = ux * ux + uy * uy + uz * uz, ww = wx * wx + wy * wy + wz * wz, wu = wx * ux + wy * uy + wz * uz;
    const double qu = qx * ux + qy * uy + qz * uz, qw = qx * wx + qy * wy + qz * wz;
    // Zero when the edges are parallel or one has no length. The divisions then give infinities or
    // NaN, and at least one weight fails RUDOMeshWeightsInside, so such a triangle contains no
    // point.
    const double d = ww * uu - wu * wu;
    const double wb = (qu * ww - qw * wu) / d, wc = (qw * uu - qu * wu) / d;
    return {float(1.0 - wb - wc), float(wb), float(wc)};
}

JBMetaVec3D<float> ComputeBarycentric2D(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                        const JBMetaVec3D<float>& c, const JBMetaVec3D<float>& p) {
    // Twice the signed area in XY. Reversed winding flips the sign of d and of both numerators, so
    // the weights hold for either winding. With a = (0,0), b = (4,0), c = (0,4), d is 16; p =
    // (3,3) gives wa = -8 / 16 = -0.5, which is outside.
    const double d = (double(a.y) - c.y) * (double(c.x) - b.x) + (double(a.x) - c.x) * (double(b.y) - c.y);
    const double wa = ((double(p.x) - c.x) * (double(b.y) - c.y) + (double(p.y) - c.y) * (double(c.x) - b.x)) / d;
    const double wb = ((double(p.x) - c.x) * (double(c.y) - a.y) + (double(a.x) - c.x) * (double(p.y) - c.y)) / d;
    return {float(wa), float(wb), float(1.0 - wa - wb)};
}

bool JBIntersectRayTriangle(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction,
                            const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c,
                            float& t, JBMetaVec3D<float>& point) {
    JBMetaVec3D<float> normal;
    normal.Cross(b - a, c - a);
    normal.Norm();
    const float facing = direction.Dot(normal);
    // A line parallel to the plane counts as a miss, even when it lies in the plane; this also
    // keeps the division below from dividing by zero. Either sign of facing goes on, so triangles
    // are hit from both sides.
    if (facing == 0.0f) return false;
    const float offset = -normal.Dot(a);
    // Measured in lengths of direction, which need not be normalized. For the plane z = 2, origin
    // z = 5 and direction (0,0,-2), the result is 1.5.
    const float at = -(normal.Dot(origin) + offset) / facing;
    const JBMetaVec3D<float> hit = origin + direction * at;
    if (!RUDOMeshWeightsInside(ComputeBarycentric3D(a, b, c, hit))) return false;
    t = at;
    point = hit;
    return true;
}

// --- the mesh's queries -------------------------------------------------------------------
// Points and lines have no area: only triangles are hit by points and rays.

void RUDOMesh::GetPrimsForPoint(const JBMetaVec3D<float>& p, bool is3D, uint32_t first, uint32_t last,
                                std::vector<uint32_t>& hits) {
    const JBBox& b = GetItemBounds(0).mBox;
    // The bounds reject a point before any primitive is read. The tests include the edges, and a
    // NaN coordinate fails them.
    const bool inXY = b.mMin.x <= p.x && p.x <= b.mMax.x && b.mMin.y <= p.y && p.y <= b.mMax.y;
    if (!inXY || (is3D && !(b.mMin.z <= p.z && p.z <= b.mMax.z))) return;
    RUDOMeshPrimAccessor accessor;
    if (!accessor.Init(*this, 0)) return;
    // last is exclusive and is cut to the primitives that exist; a first at or past it yields
    // nothing. Hits are appended in ascending order, and what the vector already holds stays.
    const uint32_t end = std::min(last, accessor.GetTotalPrims());
    RUDOMeshPrim prim;
    for (uint32_t i = first; i < end; ++i) {
        if (!accessor.GetPrim(i, prim) || prim.mTotalVertices != 3) continue;
        const JBMetaVec3D<float>* v = prim.mVertices;
        // Outside the triangle's XY box a 2D point is outside the triangle:
        // the weights need not be computed (a 3D point's projection may
        // still fall inside).
        if (!is3D &&
            ((p.x < v[0].x && p.x < v[1].x && p.x < v[2].x) || (p.x > v[0].x && p.x > v[1].x && p.x > v[2].x) ||
             (p.y < v[0].y && p.y < v[1].y && p.y < v[2].y) || (p.y > v[0].y && p.y > v[1].y && p.y > v[2].y)))
            continue;
        const JBMetaVec3D<float> w =
            is3D ? ComputeBarycentric3D(v[0], v[1], v[2], p) : ComputeBarycentric2D(v[0], v[1], v[2], p);
        // Edges count as inside, so a point on an edge shared by two triangles normally reports
        // both.
        if (RUDOMeshWeightsInside(w)) hits.push_back(i);
    }
}

bool RUDOMesh::IntersectRay(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction, float& t,
                            JBMetaVec3D<float>& point) {
    RUDOMeshPrimAccessor accessor;
    if (!accessor.Init(*this, 0)) return false;
    bool found = false;
    RUDOMeshPrim prim;
    for (uint32_t i = 0; i < accessor.GetTotalPrims(); ++i) {
        if (!accessor.GetPrim(i, prim) || prim.mTotalVertices != 3) continue;
        float at;
        JBMetaVec3D<float> hit;
        if (!JBIntersectRayTriangle(origin, direction, prim.mVertices[0], prim.mVertices[1], prim.mVertices[2], at,
                                    hit))
            continue;
        // The first hit is taken whatever t held on entry; after that only a smaller t replaces
        // it, so ties keep the lower primitive. Negative values take part too: -2 wins over 3.
        // Without a hit, t and point stay untouched.
        if (!found || at < t) t = at, point = hit, found = true;
    }
    return found;
}

void RUDOMesh::GetRegionForPrims(uint32_t first, uint32_t count, RUDORegion& region) {
    JBTesselator tess;
    RUDOMeshPrimAccessor accessor;
    if (accessor.Init(*this, 0)) {
        RUDOMeshPrim prim;
        // Clipping the range here keeps first + i below the primitive count, so no element wraps
        // round.
        const uint32_t n = accessor.CountFrom(first, count);
        for (uint32_t i = 0; i < n; ++i) {
            if (!accessor.GetPrim(first + i, prim) || prim.mTotalVertices != 3) continue;
            const float xy[6] = {prim.mVertices[0].x, prim.mVertices[0].y, prim.mVertices[1].x,
                                 prim.mVertices[1].y, prim.mVertices[2].x, prim.mVertices[2].y};
            tess.AddContour(2, xy, 8, 3);
        }
    }
    // This runs even when no contour was added, so region is always assigned. Under the nonzero
    // rule, overlapping triangles of the same winding merge instead of cutting holes in each
    // other.
    tess.TesselateBoundaries(JBTesselator::WINDING_NONZERO);
    region.CopyFromTesselator(tess);
}

// Writes to the stream, despite the name: three floats per vertex, 12 bytes, with no count or
// separator. Two triangles give 72 bytes.
void RUDOMesh::ReadPrimCoords(JBStream& stream, uint32_t first, uint32_t count) {
    RUDOMeshPrimAccessor accessor;
    if (!accessor.Init(*this, 0)) return;
    RUDOMeshPrim prim;
    const uint32_t n = accessor.CountFrom(first, count);
    for (uint32_t i = 0; i < n; ++i) {
        // An unreadable primitive writes nothing, so the output can be shorter than the requested
        // count implies.
        if (!accessor.GetPrim(first + i, prim)) continue;
        for (uint32_t k = 0; k < prim.mTotalVertices; ++k) {
            const float xyz[3] = {prim.mVertices[k].x, prim.mVertices[k].y, prim.mVertices[k].z};
            stream.WriteBytes(xyz, sizeof(xyz));
        }
    }
}
