// Sections: polygon array; tesselated operations (booleans, stroke, edge);
// per-polygon operations (cull, pad, winding, snap, transform, hull);
// queries; triangles; printing and serialisation.
#include "rudo-vector/RUDORegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "jb-stream/JBMemStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-vector/JBTesselator.h"
#include "rudo-vector/RUDOVectorStyle.h"

namespace {

using Vec = JBMetaVec2D<float>;

// The ring without repeated neighbours (the closing pair included); fewer
// than three points left means it has no outline to offset.
std::vector<Vec> DistinctRing(const JBPolygon2D& p) {
    std::vector<Vec> ring;
    ring.reserve(size_t(p.mVertices.size));
    for (uint64_t i = 0; i < p.mVertices.size; ++i)
        if (ring.empty() || !(ring.back() == p.mVertices.data[i])) ring.push_back(p.mVertices.data[i]);
    while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
    return ring;
}

// The offset outline of a closed ring (forward, or reversed and flipped).
std::vector<Vec> OffsetRing(const RUDOVectorStyle& style, const std::vector<Vec>& ring, bool forward, float width,
                            bool exact) {
    const uint32_t n = uint32_t(ring.size());
    std::vector<RUDOVectorLineJoin> joins(n);
    RUDOVectorLineJoin::ComputeJoins(joins.data(), ring.data(), n, false, forward, !forward);
    std::vector<Vec> out(style.OffsetOutline(nullptr, joins.data(), n, width, exact));
    style.OffsetOutline(out.data(), joins.data(), n, width, exact);
    return out;
}

// A ring offset outward by `distance`. Sides and normals of a ring near the
// end of the float range overflow (a side from -3e38 to 3e38 is longer than
// any float): such a ring is offset at a power-of-two scale, which is exact
// both ways, and scaled back.
std::vector<Vec> PadRing(const RUDOVectorStyle& style, const std::vector<Vec>& ring, float distance) {
    float extent = 0.0f;
    for (const Vec& v : ring) extent = std::fmax(extent, std::fmax(std::fabs(v.x), std::fabs(v.y)));
    if (!(extent > 0x1p64f) || !std::isfinite(extent)) return OffsetRing(style, ring, true, distance, false);
    const int e = std::ilogb(extent);
    std::vector<Vec> scaled;
    scaled.reserve(ring.size());
    for (const Vec& v : ring) {
        const Vec s{std::ldexp(v.x, -e), std::ldexp(v.y, -e)};
        if (scaled.empty() || !(scaled.back() == s)) scaled.push_back(s);
    }
    while (scaled.size() > 1 && scaled.back() == scaled.front()) scaled.pop_back();
    if (scaled.size() < 3) return OffsetRing(style, ring, true, distance, false);
    std::vector<Vec> out = OffsetRing(style, scaled, true, std::ldexp(distance, -e), false);
    for (Vec& v : out) v = Vec{std::ldexp(v.x, e), std::ldexp(v.y, e)};
    return out;
}

// The tesselation library misplaces outlines where a vertex of one contour
// lies on an edge of another (a triangle standing on a rectangle's side is
// merged as if its base ran to the rectangle's corner). Such vertices are
// inserted into the edges they lie on first, so that touching outlines
// share whole edges, which the library merges correctly. The on-edge test
// is exact for float input: differences and products of floats are exact
// in double precision.
void AddSplitContours(JBTesselator& tess, const std::vector<const JBPolygon2D*>& polygons) {
    std::vector<Vec> all;
    for (const JBPolygon2D* p : polygons)
        all.insert(all.end(), p->mVertices.data, p->mVertices.data + p->mVertices.size);
    std::sort(all.begin(), all.end(),
              [](const Vec& a, const Vec& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::vector<Vec> ring;
    std::vector<std::pair<double, Vec>> on;
    for (const JBPolygon2D* p : polygons) {
        const uint64_t n = p->mVertices.size;
        ring.clear();
        for (uint64_t i = 0; i < n; ++i) {
            const Vec a = p->mVertices.data[i], b = p->mVertices.data[(i + 1) % n];
            ring.push_back(a);
            const float x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x);
            const float y0 = std::fmin(a.y, b.y), y1 = std::fmax(a.y, b.y);
            const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
            on.clear();
            auto it = std::lower_bound(all.begin(), all.end(), x0, [](const Vec& v, float x) { return v.x < x; });
            for (; it != all.end() && it->x <= x1; ++it) {
                const Vec& q = *it;
                if (q.y < y0 || q.y > y1 || q == a || q == b) continue;
                const double qx = double(q.x) - a.x, qy = double(q.y) - a.y;
                if (ex * qy - ey * qx != 0.0) continue;
                on.push_back({qx * ex + qy * ey, q});
            }
            std::sort(on.begin(), on.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
            for (const auto& q : on) ring.push_back(q.second);
        }
        tess.AddContour(2, ring.data(), 8, int(ring.size()));
    }
}

}  // namespace

//----------------------------------------------------------------------------
// Polygon array
//----------------------------------------------------------------------------

void RUDORegion::Clear() { mPolygons.clear(); }

void RUDORegion::ReservePolygons(uint64_t count) {
    if (count < mPolygons.size()) {
        mPolygons.resize(size_t(count));
        return;
    }
    mPolygons.reserve(size_t(count));
    while (mPolygons.size() < count) mPolygons.emplace_back(new JBPolygon2D());
}

void RUDORegion::Bless() {
    for (auto& p : mPolygons) p->Bless();
}

void RUDORegion::Copy(const RUDORegion& source) {
    if (&source == this) return;
    ReservePolygons(0);
    ReservePolygons(source.GetSize());
    for (uint64_t i = 0; i < source.GetSize(); ++i) mPolygons[i]->Copy(source.GetPolygon(i));
}

void RUDORegion::Append(const RUDORegion& a, const RUDORegion& b) {
    RUDORegion result;
    result.ReservePolygons(a.GetSize() + b.GetSize());
    for (uint64_t i = 0; i < a.GetSize(); ++i) result.mPolygons[i]->Copy(a.GetPolygon(i));
    for (uint64_t i = 0; i < b.GetSize(); ++i) result.mPolygons[a.GetSize() + i]->Copy(b.GetPolygon(i));
    mPolygons.swap(result.mPolygons);
    Bless();
}

void RUDORegion::CopyFromTesselator(const JBTesselator& tess) {
    const int n = tess.GetElementCount();
    const int* e = tess.GetElements();
    const Vec* v = reinterpret_cast<const Vec*>(tess.GetVertices());
    ReservePolygons(0);
    ReservePolygons(uint64_t(n));
    for (int i = 0; i < n; ++i) mPolygons[i]->SetVertices(v + e[2 * i], uint64_t(e[2 * i + 1]));
}

//----------------------------------------------------------------------------
// Tesselated operations
//----------------------------------------------------------------------------

int RUDORegion::CombineAndTesselate(const RUDORegion& a, const RUDORegion& b, int winding) {
    {
        JBTesselator tess;
        std::vector<const JBPolygon2D*> known;
        for (const RUDORegion* r : {&a, &b})
            for (uint64_t i = 0; i < r->GetSize(); ++i)
                if (r->GetPolygon(i).mInfo != 0) known.push_back(&r->GetPolygon(i));
        AddSplitContours(tess, known);
        // A refused outline (reported) leaves the region as it was.
        if (tess.TesselateBoundaries(winding) != 0) return -1;
        CopyFromTesselator(tess);
    }
    Bless();
    Cull(*this, JBPolygon2D::IS_CORRUPT, false, 0.0f);
    return 0;
}

int RUDORegion::Tesselate(const RUDORegion& source, int winding) {
    JBTesselator tess;
    std::vector<const JBPolygon2D*> known;
    for (uint64_t i = 0; i < source.GetSize(); ++i)
        if (source.GetPolygon(i).mInfo != 0) known.push_back(&source.GetPolygon(i));
    AddSplitContours(tess, known);
    if (tess.TesselateBoundaries(winding) != 0) return -1;
    CopyFromTesselator(tess);
    Bless();
    return 0;
}

void RUDORegion::BooleanNot(const RUDORegion& a, const RUDORegion& b) {
    RUDORegion t;
    if (t.CombineAndTesselate(a, b, JBTesselator::WINDING_POSITIVE) == 0)
        CombineAndTesselate(t, b, JBTesselator::WINDING_ODD);
}

bool RUDORegion::Boolean(const RUDORegion& a, const RUDORegion& b, uint32_t op) {
    // Each rule picks where the two regions' windings add up to what it keeps.
    switch (op) {
        case BOOLEAN_AND: CombineAndTesselate(a, b, JBTesselator::WINDING_ABS_GEQ_TWO); return true;
        case BOOLEAN_NOT: BooleanNot(a, b); return true;
        case BOOLEAN_OR: CombineAndTesselate(a, b, JBTesselator::WINDING_POSITIVE); return true;
        case BOOLEAN_XOR: CombineAndTesselate(a, b, JBTesselator::WINDING_ODD); return true;
        default: return false;
    }
}

void RUDORegion::StrokeBy(const RUDORegion& source, bool hasA, float a, bool hasB, float b) {
    if (hasA && hasB) Stroke(source, b, true, a, true);
    else if (hasA) Stroke(source, a, true, 0.0f, false);
    else Copy(source);
}

void RUDORegion::Stroke(const RUDORegion& source, float width, bool firstSide, float secondWidth, bool secondSide) {
    RUDOVectorStyle style;
    JBTesselator tess;
    for (uint64_t i = 0; i < source.GetSize(); ++i) {
        const std::vector<Vec> ring = DistinctRing(source.GetPolygon(i));
        if (ring.size() < 3) continue;
        if (firstSide) {
            const std::vector<Vec> o = OffsetRing(style, ring, true, width, width == 0.0f);
            tess.AddContour(2, o.data(), 8, int(o.size()));
        }
        if (secondSide) {
            const std::vector<Vec> o = OffsetRing(style, ring, false, secondWidth, secondWidth == 0.0f);
            tess.AddContour(2, o.data(), 8, int(o.size()));
        }
    }
    tess.TesselateBoundaries(JBTesselator::WINDING_POSITIVE);
    CopyFromTesselator(tess);
    Bless();
}

void RUDORegion::Edge(const RUDORegion& source, const Vec& offset) {
    JBTesselator tess;
    for (uint64_t i = 0; i < source.GetSize(); ++i) {
        const JBPolygon2D& p = source.GetPolygon(i);
        const uint64_t n = p.mVertices.size;
        for (uint64_t j = 0; j < n; ++j) {
            Vec q0 = p.mVertices.data[j], q1 = p.mVertices.data[(j + 1) % n];
            if ((q1 - q0).Cross(offset) < 0.0f) std::swap(q0, q1);
            const Vec quad[4] = {q0, q1, q1 + offset, q0 + offset};
            const float area2 =
                (quad[3].y - quad[1].y) * (quad[2].x - quad[0].x) - (quad[3].x - quad[1].x) * (quad[2].y - quad[0].y);
            if (std::fabs(area2) > 1.1920929e-7f) tess.AddContour(2, quad, 8, 4);
        }
    }
    tess.TesselateBoundaries(JBTesselator::WINDING_POSITIVE);
    CopyFromTesselator(tess);
    Bless();
}

//----------------------------------------------------------------------------
// Per-polygon operations
//----------------------------------------------------------------------------

void RUDORegion::Cull(const RUDORegion& source, uint32_t kind, bool checkArea, float minArea) {
    std::vector<uint64_t> kept;
    for (uint64_t i = 0; i < source.GetSize(); ++i) {
        const JBPolygon2D& p = source.GetPolygon(i);
        bool keep = !p.Check(kind);
        if (keep && checkArea) keep = p.Check(JBPolygon2D::IS_VALID) && !(minArea > p.mArea);
        if (keep) kept.push_back(i);
    }
    if (kept.size() == source.GetSize()) {
        Copy(source);
        return;
    }
    RUDORegion result;
    result.ReservePolygons(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) result.mPolygons[i]->Copy(source.GetPolygon(kept[i]));
    mPolygons.swap(result.mPolygons);
}

bool RUDORegion::Pad(const RUDORegion& source, float distance) {
    RUDORegion result;
    result.Copy(source);
    if (distance == 0.0f) {
        Copy(source);
        return true;
    }
    RUDOVectorStyle style;
    for (uint64_t i = 0; i < result.GetSize(); ++i) {
        // Outlines with fewer than three distinct points have no sides to
        // move: they stay as they are (and bless as corrupt).
        const std::vector<Vec> ring = DistinctRing(result.GetPolygon(i));
        if (ring.size() < 3) continue;
        const std::vector<Vec> o = PadRing(style, ring, distance);
        for (const Vec& v : o)
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        result.mPolygons[i]->SetVertices(o.data(), o.size());
    }
    mPolygons.swap(result.mPolygons);
    Bless();
    return true;
}

void RUDORegion::SetWinding(uint32_t winding) {
    const uint32_t query = winding == WINDING_CLOCKWISE       ? JBPolygon2D::IS_ANTICLOCKWISE
                           : winding == WINDING_ANTICLOCKWISE ? JBPolygon2D::IS_CLOCKWISE
                                                              : ~0u;
    if (query == ~0u) return;
    for (auto& p : mPolygons)
        if (p->Check(query)) p->ReverseWinding();
}

void RUDORegion::ReverseWinding(const RUDORegion& source) {
    Copy(source);
    for (auto& p : mPolygons) p->ReverseWinding();
}

void RUDORegion::Snap(const RUDORegion& source, float xStep, float yStep) {
    Copy(source);
    for (auto& p : mPolygons)
        for (uint64_t j = 0; j < p->mVertices.size; ++j) {
            Vec& v = p->mVertices.data[j];
            if (xStep != 0.0f) v.x = std::floor(v.x / xStep + 0.5f) * xStep;
            if (yStep != 0.0f) v.y = std::floor(v.y / yStep + 0.5f) * yStep;
        }
}

void RUDORegion::Transform(const RUDORegion& source, const JBMetaAffine2D<float>& mtx) {
    Copy(source);
    for (auto& p : mPolygons) p->Transform(mtx);
}

JBStreamResult RUDORegion::ConvexHull(JBStream& stream, uint64_t count) {
    JBCleanup<RUDORegion> cleanup(*this, &RUDORegion::Clear);
    ReservePolygons(0);
    ReservePolygons(1);
    const JBStreamResult r = mPolygons[0]->ReadVertices(stream, count, JBPolygon2D::SORT_QUICK);
    if (r.code != 0) return {r.code, 0};
    if (mPolygons[0]->mVertices.size < 3) return {1, 0};
    cleanup.Release();
    return {0, count};
}

uint32_t RUDORegion::ConvexHullOfStream(JBStream& stream, uint32_t count) {
    const uint64_t cursor = stream.GetCursor();
    if (count == 0) {
        stream.SetCursor(0);
        count = uint32_t(stream.GetLength() / 8);
    }
    if (count > 0 && ConvexHull(stream, count).code == 0) return count;
    stream.SetCursor(cursor);
    return 0;
}

//----------------------------------------------------------------------------
// Queries
//----------------------------------------------------------------------------

bool RUDORegion::FindNonFinite(uint64_t& polygon, uint64_t& vertex, Vec& value) const {
    for (uint64_t i = 0; i < mPolygons.size(); ++i) {
        const JBPolygon2D& p = *mPolygons[i];
        for (uint64_t k = 0; k < p.mVertices.size; ++k) {
            const Vec& v = p.mVertices.data[k];
            if (std::isfinite(v.x) && std::isfinite(v.y)) continue;
            polygon = i;
            vertex = k;
            value = v;
            return true;
        }
    }
    return false;
}

bool RUDORegion::GetDistance(const Vec& p, float& distance, Vec& nearest) const {
    bool found = false;
    for (const auto& poly : mPolygons) {
        float d;
        Vec q;
        if (!poly->GetDistance(p, d, q)) continue;
        if (!found || d < distance) {
            distance = d;
            nearest = q;
            found = true;
        }
    }
    return found;
}

bool RUDORegion::PointInside(const Vec& p, float pad) const {
    if (pad != 0.0f && !mPolygons.empty()) {
        float d;
        Vec q;
        if (GetDistance(p, d, q) && d <= std::fabs(pad)) return pad > 0.0f;
    }
    bool inside = false;
    for (const auto& poly : mPolygons) {
        const uint32_t r = poly->PointInside(p, 0.0f);
        if (r == JBPolygon2D::POINT_ON_BOUNDARY) return true;
        if (r == JBPolygon2D::POINT_INSIDE) inside = !inside;
    }
    return inside;
}

bool RUDORegion::FindExtremity(Vec direction, Vec& vertex) const {
    direction.Norm();
    bool found = false;
    float best = 0.0f;
    for (const auto& poly : mPolygons)
        for (uint64_t j = 0; j < poly->mVertices.size; ++j) {
            const float d = poly->mVertices.data[j].Dot(direction);
            if (!found || d > best) {
                best = d;
                vertex = poly->mVertices.data[j];
                found = true;
            }
        }
    return found;
}

JBStreamResult RUDORegion::GetVertices(JBStream& stream) const {
    uint64_t n = 0;
    for (const auto& poly : mPolygons) {
        stream.WriteBytes(poly->mVertices.data, poly->mVertices.size * sizeof(Vec));
        n += poly->mVertices.size;
    }
    return {0, n};
}

//----------------------------------------------------------------------------
// Triangles
//----------------------------------------------------------------------------

namespace {

void TesselateAll(JBTesselator& tess, const std::vector<std::unique_ptr<JBPolygon2D>>& polygons) {
    for (const auto& p : polygons) tess.AddPolygon(*p);
    tess.TesselateTriangles(JBTesselator::WINDING_NONZERO);
}

}  // namespace

int RUDORegion::GetTriangles(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices) const {
    JBTesselator tess;
    TesselateAll(tess, mPolygons);
    return tess.WriteTriangles(format, vertices, indices);
}

uint32_t RUDORegion::GetTriangles(const RUDOVertexFormat& format, RUDOVertexBuffer& vertexBuffer,
                                  RUDOIndexBuffer& indexBuffer, uint32_t indexSize) const {
    JBTesselator tess;
    TesselateAll(tess, mPolygons);
    return tess.WriteTrianglesToBuffers(format, vertexBuffer, indexBuffer, indexSize);
}

RUDORegion::TriangleRun RUDORegion::WriteTriangles(const RUDOVertexFormat* format, RUDOVertexBuffer& vertexBuffer,
                                                   RUDOIndexBuffer& indexBuffer, uint32_t indexSize) const {
    if (indexSize != 2) indexSize = 4;
    TriangleRun run;
    run.base = uint32_t(indexBuffer.GetCursor() / indexSize);
    // Without a format there is no vertex layout to write.
    if (format) run.count = int32_t(GetTriangles(*format, vertexBuffer, indexBuffer, indexSize));
    return run;
}

RUDORegion::TriangleRun RUDORegion::WriteTriangles(const RUDOVertexFormat& format, JBStream& vertices,
                                                   JBStream& indices) const {
    TriangleRun run;
    run.base = uint32_t(indices.GetCursor() / 4);
    run.count = GetTriangles(format, vertices, indices);
    return run;
}

//----------------------------------------------------------------------------
// Reading clipped pieces, printing and serialisation
//----------------------------------------------------------------------------

void RUDORegion::ReadPolygons(JBStream& vertices, JBStream& counts) {
    ReservePolygons(0);
    if (counts.GetLength() < 8) return;
    vertices.SetCursor(0);
    counts.SetCursor(0);
    const uint64_t n = counts.GetLength() / 8;
    ReservePolygons(n);
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t count = 0;
        if (counts.ReadBytes(&count, 8).size != 8) count = 0;
        // A count beyond what the vertex stream holds reads as what is there.
        const uint64_t left = (vertices.GetLength() - vertices.GetCursor()) / sizeof(Vec);
        if (count > left) count = left;
        JBPolygon2D& p = *mPolygons[i];
        p.ReserveVertices(count);
        if (count) vertices.ReadBytes(p.mVertices.data, count * sizeof(Vec));
        p.mInfo = 0;
    }
    Bless();
}

void RUDORegion::Print() const {
    for (size_t i = 0; i < mPolygons.size(); ++i) {
        jb_printf("poly %d:\n", int(i));
        const JBPolygon2D& p = *mPolygons[i];
        for (uint64_t j = 0; j < p.mVertices.size; ++j)
            jb_printf("\t%d: (%f, %f)\n", int(j), double(p.mVertices.data[j].x), double(p.mVertices.data[j].y));
    }
}

void RUDORegion::SerializeOut(RUDOLuaState& state, RUDOSerializer&) {
    // The object's table is on top of the stack.
    lua_State* L = state;
    if (lua_type(L, -1) != LUA_TTABLE) return;
    for (size_t i = 0; i < mPolygons.size(); ++i) {
        const JBPolygon2D& p = *mPolygons[i];
        lua_pushlstring(L, reinterpret_cast<const char*>(p.mVertices.data), size_t(p.mVertices.size * sizeof(Vec)));
        lua_rawseti(L, -2, int(i + 1));
    }
}

void RUDORegion::SerializeIn(RUDOLuaState& state, RUDODeserializer&) {
    lua_State* L = state;
    if (!lua_istable(L, -1)) return;
    const size_t n = lua_objlen(L, -1);
    ReservePolygons(0);
    ReservePolygons(n);
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, -1, int(i + 1));
        size_t len = 0;
        const char* bytes = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &len) : nullptr;
        const uint64_t count = bytes ? len / sizeof(Vec) : 0;
        JBPolygon2D& p = *mPolygons[i];
        p.ReserveVertices(count);
        if (count) std::memcpy(p.mVertices.data, bytes, size_t(count * sizeof(Vec)));
        p.mInfo = 0;
        p.Bless();
        lua_pop(L, 1);
    }
}
