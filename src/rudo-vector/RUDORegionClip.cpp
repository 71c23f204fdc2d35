// Clipping of region polygons by a polygon and by a line. The outlines are
// carried onto an integer grid and cut there by Clipper, so that touching
// outlines, shared vertices and collinear overlaps are decided exactly: no
// outline is moved to make crossings proper, and pieces that meet in a point
// come back as separate polygons.
//
// Winding: a region tells holes from solids by the winding of each polygon,
// and Clipper writes its pieces anticlockwise whatever the source's winding:
// each piece is turned to wind like the polygon it was cut from, so that a
// hole the cut crosses stays a hole.
//
// Grid: a power-of-two scale that puts the largest coordinate magnitude of
// one clip operation at or below 2^40. Points within 2^-40 of that magnitude
// of each other fall on one grid point; every float that differs from the
// others by more keeps its place, and results are rounded to the grid.
//
// A polygon with a vertex that is not a finite number (a corrupt one: it
// has no place on any grid, and Clipper refuses it by throwing) is left out
// of the result; a clip outline with one clips everything away.
#include <polyclipping/clipper.hpp>

#include <cfloat>
#include <cmath>

#include "jb-stream/JBMemStream.h"
#include "rudo-vector/RUDORegion.h"

namespace {

using Vec = JBMetaVec2D<float>;

struct Grid {
    double scale = 1.0;

    void Fit(float extent) {
        int e = 0;
        if (extent > 0.0f && std::isfinite(extent)) std::frexp(double(extent), &e);
        scale = std::ldexp(1.0, 40 - e);
    }
    ClipperLib::IntPoint Point(const Vec& v) const {
        return {ClipperLib::cInt(std::llround(double(v.x) * scale)),
                ClipperLib::cInt(std::llround(double(v.y) * scale))};
    }
    ClipperLib::Path Path(const Vec* v, uint64_t n) const {
        ClipperLib::Path path;
        path.reserve(size_t(n));
        for (uint64_t i = 0; i < n; ++i) path.push_back(Point(v[i]));
        return path;
    }
};

bool AllFinite(const Vec* v, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
    return true;
}

float Extent(const Vec* v, uint64_t n, float extent) {
    for (uint64_t i = 0; i < n; ++i) {
        const float m = std::fmax(std::fabs(v[i].x), std::fabs(v[i].y));
        if (std::isfinite(m) && m > extent) extent = m;
    }
    return extent;
}

// Twice the signed area, positive anticlockwise (y up).
double TwiceSignedArea(const Vec* v, uint64_t n) {
    double a = 0.0;
    for (uint64_t i = 0; i < n; ++i) {
        const Vec& p = v[i];
        const Vec& q = v[(i + 1) % n];
        a += double(p.x) * double(q.y) - double(q.x) * double(p.y);
    }
    return a;
}

// Writes the pieces back from the grid; with `clockwise`, each is written
// in reverse order (Clipper's anticlockwise solids then wind clockwise).
void WritePieces(const ClipperLib::Paths& pieces, const Grid& grid, bool clockwise, JBStream& vertices,
                 JBStream& counts) {
    for (const ClipperLib::Path& piece : pieces) {
        if (piece.size() < 3) continue;
        for (size_t k = 0; k < piece.size(); ++k) {
            const ClipperLib::IntPoint& q = piece[clockwise ? piece.size() - 1 - k : k];
            const float xy[2] = {float(double(q.X) / grid.scale), float(double(q.Y) / grid.scale)};
            vertices.WriteBytes(xy, sizeof xy);
        }
        const uint64_t n = piece.size();
        counts.WriteBytes(&n, sizeof n);
    }
}

// The part of `subject` inside `clip`, both as paths on the grid, winding
// as the subject polygon does (`clockwise`).
void Intersect(const ClipperLib::Path& subject, const ClipperLib::Path& clip, const Grid& grid, bool clockwise,
               JBStream& vertices, JBStream& counts) {
    ClipperLib::Clipper c;
    c.StrictlySimple(true);
    ClipperLib::Paths pieces;
    // Clipper refuses a coordinate past its range by throwing: the polygon
    // then gives no pieces, as a corrupt one.
    try {
        c.AddPath(subject, ClipperLib::ptSubject, true);
        c.AddPath(clip, ClipperLib::ptClip, true);
        c.Execute(ClipperLib::ctIntersection, pieces, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException&) {
        return;
    }
    WritePieces(pieces, grid, clockwise, vertices, counts);
}

void WhereItIs(const JBPolygon2D& p, JBStream& vertices, JBStream& counts) {
    vertices.WriteBytes(p.mVertices.data, p.mVertices.size * sizeof(Vec));
    const uint64_t n = p.mVertices.size;
    counts.WriteBytes(&n, sizeof n);
}

}  // namespace

void RUDORegion::Clip(const RUDORegion& source, const RUDORegion& clip, const JBMetaAffine3D<float>* mtx) {
    JBMemStream vertices, counts;
    if (clip.GetSize() > 0 && clip.GetPolygon(0).mVertices.size >= 3) {
        const JBPolygon2D& c = clip.GetPolygon(0);
        std::vector<Vec> outline(c.mVertices.data, c.mVertices.data + c.mVertices.size);
        if (mtx)
            for (Vec& v : outline) mtx->Transform(v);
        if (!AllFinite(outline.data(), outline.size())) {
            ReadPolygons(vertices, counts);
            return;
        }
        float extent = Extent(outline.data(), outline.size(), 0.0f);
        for (uint64_t i = 0; i < source.GetSize(); ++i)
            extent = Extent(source.GetPolygon(i).mVertices.data, source.GetPolygon(i).mVertices.size, extent);
        Grid grid;
        grid.Fit(extent);
        const ClipperLib::Path clipPath = grid.Path(outline.data(), outline.size());
        for (uint64_t i = 0; i < source.GetSize(); ++i) {
            const JBPolygon2D& p = source.GetPolygon(i);
            if (p.mVertices.size < 3 || !AllFinite(p.mVertices.data, p.mVertices.size)) continue;
            const bool clockwise = TwiceSignedArea(p.mVertices.data, p.mVertices.size) < 0.0;
            Intersect(grid.Path(p.mVertices.data, p.mVertices.size), clipPath, grid, clockwise, vertices, counts);
        }
    }
    ReadPolygons(vertices, counts);
}

bool RUDORegion::ClipToLine(const RUDORegion& source, float nx, float ny, float d) {
    if (!(std::sqrt(nx * nx + ny * ny) > 0.0f)) return false;
    JBPlane2D plane;
    plane.Init(nx, ny, d);
    Clip(source, plane);
    return true;
}

void RUDORegion::Clip(const RUDORegion& source, const JBPlane2D& plane) {
    JBMemStream vertices, counts;
    for (uint64_t i = 0; i < source.GetSize(); ++i) {
        const JBPolygon2D& p = source.GetPolygon(i);
        const uint64_t n = p.mVertices.size;
        if (n < 3 || !AllFinite(p.mVertices.data, n)) continue;
        bool positive = false, negative = false;
        for (uint64_t j = 0; j < n; ++j) {
            const float d = plane.Dist(p.mVertices.data[j]);
            positive |= d > 0.0f;
            negative |= d < 0.0f;
        }
        if (!positive) continue;
        if (!negative) {
            WhereItIs(p, vertices, counts);
            continue;
        }
        // The kept side as a polygon: the polygon's bounds, grown a little,
        // cut by the line.
        float x0 = p.mVertices.data[0].x, x1 = x0, y0 = p.mVertices.data[0].y, y1 = y0;
        for (uint64_t j = 1; j < n; ++j) {
            x0 = std::fmin(x0, p.mVertices.data[j].x);
            x1 = std::fmax(x1, p.mVertices.data[j].x);
            y0 = std::fmin(y0, p.mVertices.data[j].y);
            y1 = std::fmax(y1, p.mVertices.data[j].y);
        }
        // In doubles, and kept to the float range: the bounds of a polygon
        // that spans most of it grow past it.
        const double grow = std::fmax(double(x1) - x0, double(y1) - y0) * 0.5 + 1.0;
        auto f = [](double v) { return float(std::fmin(std::fmax(v, -double(FLT_MAX)), double(FLT_MAX))); };
        const Vec box[4] = {{f(x0 - grow), f(y0 - grow)},
                            {f(x1 + grow), f(y0 - grow)},
                            {f(x1 + grow), f(y1 + grow)},
                            {f(x0 - grow), f(y1 + grow)}};
        std::vector<Vec> half;
        for (int k = 0; k < 4; ++k) {
            const Vec& a = box[k];
            const Vec& b = box[(k + 1) % 4];
            const double da = double(plane.mNorm.x) * a.x + double(plane.mNorm.y) * a.y + plane.mDist;
            const double db = double(plane.mNorm.x) * b.x + double(plane.mNorm.y) * b.y + plane.mDist;
            if (da >= 0.0) half.push_back(a);
            if ((da < 0.0) != (db < 0.0)) {
                const double t = da / (da - db);
                half.push_back(Vec{float(a.x + (double(b.x) - a.x) * t), float(a.y + (double(b.y) - a.y) * t)});
            }
        }
        if (half.size() < 3 || !AllFinite(half.data(), half.size())) continue;
        Grid grid;
        grid.Fit(Extent(half.data(), half.size(), Extent(p.mVertices.data, n, 0.0f)));
        const bool clockwise = TwiceSignedArea(p.mVertices.data, n) < 0.0;
        Intersect(grid.Path(p.mVertices.data, n), grid.Path(half.data(), half.size()), grid, clockwise, vertices,
                  counts);
    }
    ReadPolygons(vertices, counts);
}
