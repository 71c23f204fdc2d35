// Sections: creation; outlines (fills, closed strokes, open polylines);
// mesh output; the rectangle's fast paths.
#include "rudo-vector/RUDOVectorShape.h"

#include <cmath>

#include "jb-math/JBFloat.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/JBTesselator.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOVectorTesselator.h"

namespace {

using Vec = JBMetaVec2D<float>;

// Resolves overlaps in `from` by the given rule and passes on just the resulting outlines, so what
// reaches `to` no longer depends on how the input contours crossed.
void Boundaries(JBTesselator& to, JBTesselator& from, int rule) {
    from.TesselateBoundaries(rule);
    to.AddBoundaryContours(from);
}

}  // namespace

// The caller owns the new shape. It has no geometry yet, and a combo starts with its group open.
RUDOVectorShape* RUDOVectorShape::Create(uint32_t type) {
    switch (type) {
        case TYPE_COMBO: return new RUDOVectorCombo();
        case TYPE_ELLIPSE: return new RUDOVectorEllipse();
        case TYPE_POLYGON: return new RUDOVectorPoly();
        case TYPE_RECT: return new RUDOVectorRect();
        default: return nullptr;
    }
}

// The defaults refuse: of the four kinds, only a combo takes children and only a polygon takes
// vertices.
bool RUDOVectorShape::GroupShapes(RUDOVectorShape**, uint32_t) { return false; }
bool RUDOVectorShape::SetVertices(const Vec*, uint32_t, bool) { return false; }

//----------------------------------------------------------------------------
// Outlines
//----------------------------------------------------------------------------

RUDOVectorCombo::~RUDOVectorCombo() {
    for (RUDOVectorShape* s : mChildren) delete s;
}

// The pointers are copied and the combo deletes the shapes in its destructor, so the caller must
// not delete them after this.
bool RUDOVectorCombo::GroupShapes(RUDOVectorShape** shapes, uint32_t count) {
    mChildren.assign(shapes, shapes + count);
    mOpenGroup = false;
    return true;
}

// The children's outlines gather in one tesselator and are then resolved by the combo's own rule,
// not theirs. Two overlapping circles become one outline under the non-zero rule, while the odd
// rule cuts out the overlap. A child's error returns before anything is added to tess.
int RUDOVectorCombo::AddFillContours(JBTesselator& tess) {
    JBTesselator t;
    for (RUDOVectorShape* s : mChildren)
        if (int r = s->AddFillContours(t)) return r;
    Boundaries(tess, t, mStyle.mWindingRule);
    return 0;
}

void RUDOVectorEllipse::Init(float x, float y, float xRad, float yRad) {
    mX = x;
    mY = y;
    mXRad = xRad;
    mYRad = yRad;
}

int RUDOVectorEllipse::AddFillContours(JBTesselator& tess) {
    // The resolution is the number of points, and 0 adds nothing yet still counts as success. The
    // ring starts at half a turn: with 4 points it runs through x - xRad, y - yRad, x + xRad and y
    // + yRad.
    const uint32_t n = mStyle.mCircleResolution;
    if (n == 0) return 0;
    std::vector<Vec> ring(n);
    float a = 3.1415927f;
    const float step = 6.2831855f / float(n);
    for (uint32_t k = 0; k < n; ++k, a += step)
        ring[k] = Vec{mX + JBFloat::Cos(a) * mXRad, mY + JBFloat::Sin(a) * mYRad};
    tess.AddContour(2, ring.data(), 8, int(n));
    return 0;
}

bool RUDOVectorPoly::SetVertices(const Vec* vertices, uint32_t count, bool closed) {
    // An empty list is accepted but leaves the earlier vertices and closed flag as they were.
    if (count == 0) return true;
    mVertices.assign(vertices, vertices + count);
    mIsClosed = closed;
    return true;
}

// Fewer than three points enclose no area. Whether the polygon is closed does not matter here, so
// an open polyline is filled as if its ends were joined. Its own winding rule settles
// self-crossings before the outline goes on.
int RUDOVectorPoly::AddFillContours(JBTesselator& tess) {
    if (mVertices.size() < 3) return 0;
    JBTesselator t;
    t.AddContour(2, mVertices.data(), 8, int(mVertices.size()));
    Boundaries(tess, t, mStyle.mWindingRule);
    return 0;
}

// An open line has no inside, so the two side flags and the stroke style's placement are not used:
// the stroke lies half its width to each side. One side is traced forward and the other backward,
// and together they form a single closed contour.
int RUDOVectorPoly::AddStrokeContours(JBTesselator& tess, bool interior, bool exterior) {
    if (mIsClosed) return RUDOVectorShape::AddStrokeContours(tess, interior, exterior);
    if (mVertices.size() < 2) return 0;
    std::vector<Vec> line;
    // Repeated neighbours are dropped because a segment of no length has no direction to offset.
    // (0,0), (0,0), (5,0) is stroked as two points, and a line whose points all coincide adds
    // nothing.
    for (const Vec& v : mVertices)
        if (line.empty() || !(line.back() == v)) line.push_back(v);
    if (line.size() < 2) return 0;
    const uint32_t n = uint32_t(line.size());
    std::vector<RUDOVectorLineJoin> f(n), r(n);
    RUDOVectorLineJoin::ComputeJoins(f.data(), line.data(), n, true, true, false);
    RUDOVectorLineJoin::ComputeJoins(r.data(), line.data(), n, true, false, false);
    const float h = mStyle.mStrokeWidth * 0.5f;
    // With a null output OffsetOutline just counts points. The writing calls below must repeat the
    // same arguments, or the buffer would not fit. If both sides need 5 points, the backward side
    // starts at out[5].
    const uint32_t nf = mStyle.OffsetOutline(nullptr, f.data(), n, h, false);
    const uint32_t nr = mStyle.OffsetOutline(nullptr, r.data(), n, h, false);
    std::vector<Vec> out(nf + nr);
    mStyle.OffsetOutline(out.data(), f.data(), n, h, false);
    mStyle.OffsetOutline(out.data() + nf, r.data(), n, h, false);
    tess.AddContour(2, out.data(), 8, int(out.size()));
    return 0;
}

void RUDOVectorRect::Init(float x0, float y0, float x1, float y1) { mRect.Init(x0, y0, x1, y1); }

int RUDOVectorRect::AddFillContours(JBTesselator& tess) {
    const Vec ring[4] = {
        {mRect.xMin, mRect.yMin}, {mRect.xMax, mRect.yMin}, {mRect.xMax, mRect.yMax}, {mRect.xMin, mRect.yMax}};
    tess.AddContour(2, ring, 8, 4);
    return 0;
}

// Offsets one closed ring by width, outward when forward is true and inward otherwise. Rings of
// fewer than three points are skipped.
void RUDOVectorShape::AddOffsetContour(JBTesselator& tess, const Vec* ring, uint32_t n, float width, bool forward) {
    if (n < 3) return;
    std::vector<RUDOVectorLineJoin> joins(n);
    RUDOVectorLineJoin::ComputeJoins(joins.data(), ring, n, false, forward, false);
    // True for the side that AddStrokeContours gives a width of 0, which is the side lying on the
    // fill's own edge: the outer side of an interior stroke or the inner side of an exterior one.
    const bool exact = forward ? mStyle.mStrokeStyle == RUDOVectorStyle::STROKE_INTERIOR
                               : mStyle.mStrokeStyle == RUDOVectorStyle::STROKE_EXTERIOR;
    std::vector<Vec> out(mStyle.OffsetOutline(nullptr, joins.data(), n, width, exact));
    mStyle.OffsetOutline(out.data(), joins.data(), n, width, exact);
    tess.AddContour(2, out.data(), 8, int(out.size()));
}

// Strokes whatever AddFillContours outlines, so the closed kinds share this code. The fill is
// reduced to boundary rings, the rings are offset to each requested side, and the area between the
// two results is the stroke. With exterior alone, the outline encloses the fill as well.
int RUDOVectorShape::AddStrokeContours(JBTesselator& tess, bool interior, bool exterior) {
    JBTesselator f;
    AddFillContours(f);
    f.TesselateBoundaries(mStyle.mWindingRule);
    const float w = mStyle.mStrokeWidth;
    // A width of 4 gives 2 outside and 2 inside when centred, 4 and 0 for an exterior stroke, 0
    // and 4 for an interior one.
    float outer = w * 0.5f, inner = w * 0.5f;
    if (mStyle.mStrokeStyle == RUDOVectorStyle::STROKE_EXTERIOR) outer = w, inner = 0.0f;
    if (mStyle.mStrokeStyle == RUDOVectorStyle::STROKE_INTERIOR) outer = 0.0f, inner = w;
    // Each element is a pair, the ring's first vertex and its vertex count. The pointers reach
    // into f, which must outlive both loops.
    const int rings = f.GetElementCount();
    const int* e = f.GetElements();
    const Vec* v = reinterpret_cast<const Vec*>(f.GetVertices());
    JBTesselator a;
    if (exterior) {
        JBTesselator o;
        for (int i = 0; i < rings; ++i) AddOffsetContour(o, v + e[2 * i], uint32_t(e[2 * i + 1]), outer, true);
        // Each side is merged by the non-zero rule on its own first. Otherwise rings that overlap
        // after the offset would be cut out by the odd rule at the end.
        Boundaries(a, o, JBTesselator::WINDING_NONZERO);
    }
    if (interior) {
        JBTesselator in;
        for (int i = 0; i < rings; ++i) AddOffsetContour(in, v + e[2 * i], uint32_t(e[2 * i + 1]), inner, false);
        Boundaries(a, in, JBTesselator::WINDING_NONZERO);
    }
    // A point inside both the outer and the inner outline is counted twice and drops out, which
    // leaves the band between them.
    Boundaries(tess, a, JBTesselator::WINDING_ODD);
    return 0;
}

// Fill and stroke contours go into the same tesselator, the fill first, and an error from the fill
// keeps the stroke from being added.
int RUDOVectorShape::AddContours(RUDOVectorTesselator&, JBTesselator& tess, uint32_t flags) {
    int result = 0;
    if ((flags & TESSELATE_FILLS) && mStyle.mFillStyle == RUDOVectorStyle::FILL_SOLID) {
        result = AddFillContours(tess);
        if (result) return result;
    }
    if ((flags & TESSELATE_STROKES) && IsStroked()) return AddStrokeContours(tess, true, true);
    return result;
}

// A result of 1 says no region was made, as the rectangle also answers for the cases it cannot
// express.
int RUDOVectorShape::TesselateToRegion(RUDOVectorTesselator&, RUDORegion&, uint32_t) { return 1; }

//----------------------------------------------------------------------------
// Mesh output
//----------------------------------------------------------------------------

int RUDOVectorShape::Tesselate(RUDOVectorTesselator& drawing, JBStream& vertices, JBStream& indices,
                               const RUDOVertexFormat& format, uint32_t flags) {
    const bool stroked = IsStroked();
    const bool extruded = mStyle.mExtrude > 0.0f;
    // Height of the top face: an extrusion of 5 on an offset of 2 puts it at 7. Fill and stroke
    // share this height.
    const float top = mStyle.mExtrude + mStyle.mZOffset;
    const bool filled = mStyle.mFillStyle == RUDOVectorStyle::FILL_SOLID;
    if ((flags & TESSELATE_FILLS) && filled) {
        // A stroked shape gets its side walls from the stroke below, so the fill adds none. The
        // style decides this, not the flags: a fills-only call on a stroked shape writes just the
        // top face.
        if (extruded && !stroked) {
            JBTesselator w;
            if (int r = AddFillContours(w)) return r;
            w.Tesselate(mStyle.mWindingRule, JBTesselator::ELEMENT_BOUNDARY_CONTOURS, 3, 2);
            drawing.WriteWalls(w, vertices, indices, format, mStyle, mStyle.mFillColor, uint32_t(mStyle.mFillExtraID));
        }
        // The contours are built afresh because this pass needs triangles, while the walls needed
        // boundary edges.
        JBTesselator t;
        if (int r = AddFillContours(t)) return r;
        t.TesselateTriangles(mStyle.mWindingRule);
        drawing.WriteTopFace(t, vertices, indices, format, mStyle, top, mStyle.mFillColor.PackRGBA(),
                             uint32_t(mStyle.mFillExtraID));
    }
    if ((flags & TESSELATE_STROKES) && stroked) {
        if (extruded) {
            JBTesselator w;
            // With a solid fill the stroke's inner edge meets the fill's top face at the same
            // height, so inner walls are added only when there is no fill.
            AddStrokeContours(w, !filled, true);
            w.Tesselate(mStyle.mWindingRule, JBTesselator::ELEMENT_BOUNDARY_CONTOURS, 3, 2);
            drawing.WriteWalls(w, vertices, indices, format, mStyle, mStyle.mStrokeColor,
                               uint32_t(mStyle.mStrokeExtraID));
        }
        JBTesselator t;
        AddStrokeContours(t, true, true);
        // Non-zero whatever the shape's own rule is, so an open line that crosses itself stays
        // solid at the crossing.
        t.TesselateTriangles(JBTesselator::WINDING_NONZERO);
        drawing.WriteTopFace(t, vertices, indices, format, mStyle, top, mStyle.mStrokeColor.PackRGBA(),
                             uint32_t(mStyle.mStrokeExtraID));
    }
    return 0;
}

// Writes a plain filled rectangle directly, without a tesselator: one quad when flat, or five when
// extruded, making 20 vertices and 30 indices. There is no bottom face. Strokes and rotated or
// skewed transforms take the general path.
int RUDOVectorRect::Tesselate(RUDOVectorTesselator& drawing, JBStream& vertices, JBStream& indices,
                              const RUDOVertexFormat& format, uint32_t flags) {
    if (IsStroked()) return RUDOVectorShape::Tesselate(drawing, vertices, indices, format, flags);
    if (!(flags & TESSELATE_FILLS) || mStyle.mFillStyle != RUDOVectorStyle::FILL_SOLID) return 0;
    const float* m = mStyle.mDrawingToWorld.m;
    // With both cross terms zero, x and y scale independently and the sides stay parallel to the
    // axes, which the corner sums and fixed normals below rely on.
    if (m[1] != 0.0f || m[2] != 0.0f) return RUDOVectorShape::Tesselate(drawing, vertices, indices, format, flags);
    // A mirrored axis turns the walls' normals round. With m[0] = -1 a rectangle from 0 to 10 has
    // X1 at -10, so the wall at X1 must face -x.
    const float sx = m[0] < 0.0f ? -1.0f : 1.0f, sy = m[3] < 0.0f ? -1.0f : 1.0f;
    const float X0 = m[0] * mRect.xMin + m[4], Y0 = m[3] * mRect.yMin + m[5];
    const float X1 = m[0] * mRect.xMax + m[4], Y1 = m[3] * mRect.yMax + m[5];
    const uint32_t c = mStyle.mFillColor.PackRGBA();
    const uint32_t extra = uint32_t(mStyle.mFillExtraID);
    const float zb = mStyle.mZOffset, zt = mStyle.mExtrude + mStyle.mZOffset;
    const uint32_t size = format.mVertexSize;
    auto quad = [&](const float(*p)[3], float nx, float ny, float nz) {
        // The first vertex number comes from the write position, so it must be read before the
        // four vertices are written: at byte 96 with 24-byte vertices it is 4. This counts from
        // the start of the stream, including vertices of earlier shapes.
        const uint32_t v = size ? uint32_t(vertices.GetCursor() / size) : 0;
        for (int k = 0; k < 4; ++k)
            drawing.WriteVertex(vertices, format, p[k][0], p[k][1], p[k][2], nx, ny, nz, c, extra);
        // Two triangles share the diagonal from corner 0 to corner 2. For v = 4 the indices are 4,
        // 5, 6 and 4, 6, 7.
        const uint32_t idx[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        indices.WriteBytes(idx, sizeof idx);
    };
    const float topFace[4][3] = {{X0, Y0, zt}, {X1, Y0, zt}, {X1, Y1, zt}, {X0, Y1, zt}};
    quad(topFace, 0, 0, 1);
    // Walls run from the offset zb up to zt. Each has its own four vertices, since corners shared
    // with the top or the next wall would need different normals.
    if (mStyle.mExtrude > 0.0f) {
        const float w1[4][3] = {{X0, Y0, zb}, {X1, Y0, zb}, {X1, Y0, zt}, {X0, Y0, zt}};
        const float w2[4][3] = {{X1, Y0, zb}, {X1, Y1, zb}, {X1, Y1, zt}, {X1, Y0, zt}};
        const float w3[4][3] = {{X1, Y1, zb}, {X0, Y1, zb}, {X0, Y1, zt}, {X1, Y1, zt}};
        const float w4[4][3] = {{X0, Y1, zb}, {X0, Y0, zb}, {X0, Y0, zt}, {X0, Y1, zt}};
        quad(w1, 0, -sy, 0);
        quad(w2, sx, 0, 0);
        quad(w3, 0, sy, 0);
        quad(w4, -sx, 0, 0);
    }
    return 0;
}

// Returns 1 when the rectangle cannot be given as a plain box, and 0 when it is done. With no
// solid fill requested that is also 0, and the region is left untouched.
int RUDOVectorRect::TesselateToRegion(RUDOVectorTesselator&, RUDORegion& region, uint32_t flags) {
    if (IsStroked()) return 1;
    if (!(flags & TESSELATE_FILLS) || mStyle.mFillStyle != RUDOVectorStyle::FILL_SOLID) return 0;
    const JBMetaAffine2D<float>& m = mStyle.mDrawingToWorld;
    if (m.m[1] != 0.0f || m.m[2] != 0.0f) return 1;
    region.ReservePolygons(0);
    region.ReservePolygons(1);
    // The corners go in already transformed, so the region is in world coordinates, not drawing
    // coordinates.
    const Vec ring[4] = {m.Apply({mRect.xMin, mRect.yMin}), m.Apply({mRect.xMax, mRect.yMin}),
                         m.Apply({mRect.xMax, mRect.yMax}), m.Apply({mRect.xMin, mRect.yMax})};
    region.GetPolygon(0).SetVertices(ring, 4);
    region.Bless();
    return 0;
}
