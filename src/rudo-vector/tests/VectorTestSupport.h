// Shared helpers of the vector tests: random polygons, regions built from
// point lists, area sums, and the shapely oracle's corpus format.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jb-geometry/JBPolygon2D.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-vector/RUDORegion.h"

namespace vectest {

using Vec = JBMetaVec2D<float>;
using Ring = std::vector<Vec>;

inline double SignedArea(const Vec* v, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec& a = v[i];
        const Vec& b = v[(i + 1) % n];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s * 0.5;
}

// The area a region covers: outlines count positive, holes (clockwise) negative.
inline double RegionArea(const RUDORegion& r) {
    double a = 0;
    for (uint64_t i = 0; i < r.GetSize(); ++i)
        a += SignedArea(r.GetPolygon(i).mVertices.data, r.GetPolygon(i).mVertices.size);
    return a;
}

inline void SetRegion(RUDORegion& r, const std::vector<Ring>& rings, bool bless = true) {
    r.ReservePolygons(0);
    r.ReservePolygons(rings.size());
    for (size_t i = 0; i < rings.size(); ++i) r.GetPolygon(i).SetVertices(rings[i].data(), rings[i].size());
    if (bless) r.Bless();
}

// An anticlockwise star-shaped polygon of n points around (cx, cy); with
// `lattice` the points are whole numbers, so that edges of different
// polygons often touch, share vertices or overlap along lines.
inline Ring RandomStar(std::mt19937& rng, float cx, float cy, float radius, int n, bool lattice) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<std::pair<float, Vec>> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * (float(i) + 0.8f * u(rng)) / float(n);
        const float r = radius * (0.35f + 0.65f * u(rng));
        Vec p{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (lattice) p = Vec{std::round(p.x), std::round(p.y)};
        pts.push_back({std::atan2(p.y - cy, p.x - cx), p});
    }
    std::sort(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Ring ring;
    for (auto& p : pts)
        if (ring.empty() || !(ring.back() == p.second)) ring.push_back(p.second);
    while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
    return ring;
}

// True when the ring is a simple polygon with a non-zero area (no two
// edges cross or touch except neighbours at their shared vertex).
inline bool IsSimple(const Ring& r) {
    const size_t n = r.size();
    if (n < 3 || std::fabs(SignedArea(r.data(), n)) < 1e-6) return false;
    auto cross = [](Vec o, Vec a, Vec b) { return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x); };
    auto onSeg = [&](Vec a, Vec b, Vec p) {
        return cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const Vec a = r[i], b = r[(i + 1) % n], c = r[j], d = r[(j + 1) % n];
            const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            if (adjacent) {
                // Neighbours may only share their common vertex.
                const Vec o = j == i + 1 ? a : b;
                const Vec far = j == i + 1 ? d : c;
                const Vec mid = j == i + 1 ? b : a;
                if (cross(o, mid, far) == 0 && (far - mid).Dot(o - mid) > 0) return false;
                continue;
            }
            const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return false;
            if (onSeg(c, d, a) || onSeg(c, d, b) || onSeg(a, b, c) || onSeg(a, b, d)) return false;
        }
    return true;
}

// The whole contents of a vertex and an index stream, as vertex records of
// type V and 32-bit indices.
template <class V>
void ReadBack(JBMemStream& vs, JBMemStream& is, std::vector<V>& v, std::vector<uint32_t>& i) {
    v.resize(vs.GetLength() / sizeof(V));
    i.resize(is.GetLength() / 4);
    vs.SetCursor(0);
    is.SetCursor(0);
    vs.ReadBytes(v.data(), v.size() * sizeof(V));
    is.ReadBytes(i.data(), i.size() * 4);
}

inline void PutRing(std::ostringstream& s, const Ring& r) {
    s << r.size();
    for (const Vec& p : r) s << ' ' << p.x << ' ' << p.y;
}

inline void PutRings(std::ostringstream& s, const std::vector<Ring>& rs) {
    s << rs.size();
    for (const Ring& r : rs) {
        s << ' ';
        PutRing(s, r);
    }
}

}  // namespace vectest
