// Polygon partition: hole merging through bridges, ear clipping and the
// convex merge of triangles.
#include "rudo-path/KESPPartition.h"

#include <cmath>
#include <iterator>

namespace {

using Pt = KESPPartitionPoint;

// Twice the signed area of triangle a, b, c: positive when c lies left of the line from a to b,
// zero when the three are in line. For (0,0), (1,0), (0,1) it gives 1.
double Turn(const Pt& a, const Pt& b, const Pt& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
bool IsLeft(const Pt& a, const Pt& b, const Pt& c) { return Turn(a, b, c) > 0; }

// One corner in the ring of vertices still to be clipped. `prev` and `next` skip clipped corners,
// and `angle` holds the cosine of the corner angle, so a larger value means a sharper corner.
struct EarVertex {
    bool active = true, convex = false, ear = false;
    Pt p;
    double angle = 0;
    EarVertex *prev = nullptr, *next = nullptr;
};

// Recomputes a corner from its current neighbours, so it must run again whenever `prev` or `next`
// changes.
void RefreshEarVertex(EarVertex& v, const std::vector<EarVertex>& all) {
    v.convex = IsLeft(v.prev->p, v.p, v.next->p);
    auto unit = [](double x, double y) {
        const double l = std::sqrt(x * x + y * y);
        // A zero-length edge yields a zero vector instead of a division by zero.
        return l == 0 ? Pt{0, 0} : Pt{x / l, y / l};
    };
    const Pt a = unit(v.prev->p.x - v.p.x, v.prev->p.y - v.p.y), b = unit(v.next->p.x - v.p.x, v.next->p.y - v.p.y);
    v.angle = a.x * b.x + a.y * b.y;
    v.ear = false;
    if (!v.convex) return;
    v.ear = true;
    for (const EarVertex& o : all) {
        // Compared by coordinates, not identity: merging a hole leaves two vertices at each bridge
        // end, and the twin of a corner must not block its ear.
        if (o.p == v.prev->p || o.p == v.p || o.p == v.next->p) continue;
        if (KESPPartitioner::TriangleContains(v.prev->p, v.p, v.next->p, o.p)) {
            v.ear = false;
            return;
        }
    }
}

KESPPartitionPoly Triangle(const Pt& a, const Pt& b, const Pt& c) {
    KESPPartitionPoly t;
    t.points = {a, b, c};
    return t;
}

}  // namespace

// Sign of the shoelace sum, which is twice the signed area. The unit square from (0,0) through
// (1,0) sums to 2 and gives 1; no points give 0.
int KESPPartitionPoly::Orientation() const {
    double s = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Pt& a = points[i];
        const Pt& b = points[(i + 1) % n];
        s += a.x * b.y - a.y * b.x;
    }
    return s > 0 ? 1 : s < 0 ? -1 : 0;
}

// Whether p lies inside the corner p1, p2, p3 of a counter-clockwise outline. A convex corner
// needs p left of both edges; a reflex or straight one needs only one of them.
bool KESPPartitioner::IsInCone(const Pt& p1, const Pt& p2, const Pt& p3, const Pt& p) {
    if (IsLeft(p1, p2, p3)) return IsLeft(p1, p2, p) && IsLeft(p2, p3, p);
    return IsLeft(p1, p2, p) || IsLeft(p2, p3, p);
}

// Tests whether each segment's ends lie on opposite sides of the other's line. A shared end point
// is no crossing, so a bridge may start or end on a vertex of the tested edge; a zero product does
// not rule a crossing out.
bool KESPPartitioner::SegmentsCross(const Pt& a1, const Pt& a2, const Pt& b1, const Pt& b2) {
    if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2) return false;
    const Pt nb{b2.y - b1.y, b1.x - b2.x}, na{a2.y - a1.y, a1.x - a2.x};
    const double s1 = (a1.x - b1.x) * nb.x + (a1.y - b1.y) * nb.y, s2 = (a2.x - b1.x) * nb.x + (a2.y - b1.y) * nb.y;
    if (s1 * s2 > 0) return false;
    const double t1 = (b1.x - a1.x) * na.x + (b1.y - a1.y) * na.y, t2 = (b2.x - a1.x) * na.x + (b2.y - a1.y) * na.y;
    if (t1 * t2 > 0) return false;
    return true;
}

// For a counter-clockwise triangle, false only when p is strictly outside an edge. Points on the
// border count as inside: (2,0) is in (0,0), (4,0), (0,4).
bool KESPPartitioner::TriangleContains(const Pt& p1, const Pt& p2, const Pt& p3, const Pt& p) {
    return !(IsLeft(p1, p, p2) || IsLeft(p2, p, p3) || IsLeft(p3, p, p1));
}

// Appends to `out`, and only on success. Each pass joins one hole to an outer polygon, so the loop
// ends when the holes are used up.
bool KESPPartitioner::MergeHoles(const KESPPartitionPolyList& in, KESPPartitionPolyList& out) {
    bool anyHole = false;
    for (const KESPPartitionPoly& p : in) anyHole = anyHole || p.hole;
    if (!anyHole) {
        out.insert(out.end(), in.begin(), in.end());
        return true;
    }
    KESPPartitionPolyList work(in);
    for (;;) {
        auto holeIt = work.end();
        int32_t k = 0;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (!it->hole) continue;
            // Picks the rightmost vertex of all holes. As bridges run to the right from it, no
            // remaining hole can lie in the way, which is why the crossing test below looks at
            // outer polygons only.
            for (int32_t i = 0; i < it->Count(); ++i)
                if (holeIt == work.end() || it->points[size_t(i)].x > holeIt->points[size_t(k)].x) {
                    holeIt = it;
                    k = i;
                }
        }
        if (holeIt == work.end()) break;
        if (holeIt->Count() == 0) {  // a hole of no points has nothing to bridge
            work.erase(holeIt);
            continue;
        }
        const Pt h = holeIt->points[size_t(k)];
        auto bridgePoly = work.end();
        int32_t bridge = -1;
        double bridgeDir = 0;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (it->hole) continue;
            for (int32_t i = 0; i < it->Count(); ++i) {
                const Pt& c = it->points[size_t(i)];
                if (!(c.x > h.x) || !IsInCone(it->At(i - 1), c, it->At(i + 1), h)) continue;
                const double dist = std::hypot(c.x - h.x, c.y - h.y);
                const double dir = dist == 0 ? 0 : (c.x - h.x) / dist;
                // `dir` is the cosine of the bridge's angle to the x axis. The flattest bridge
                // wins whatever its length, and on a tie the later candidate does.
                if (bridge >= 0 && dir < bridgeDir) continue;
                bool crosses = false;
                for (auto jt = work.begin(); jt != work.end() && !crosses; ++jt) {
                    if (jt->hole) continue;
                    for (int32_t e = 0; e < jt->Count() && !crosses; ++e)
                        crosses = SegmentsCross(h, c, jt->At(e), jt->At(e + 1));
                }
                if (crosses) continue;
                bridgePoly = it;
                bridge = i;
                bridgeDir = dir;
            }
        }
        if (bridge < 0) return false;
        KESPPartitionPoly merged;
        const KESPPartitionPoly& P = *bridgePoly;
        const KESPPartitionPoly& H = *holeIt;
        const int32_t m = H.Count();
        // Walks the outline to the bridge, once round the hole back to its start, then on from the
        // bridge vertex again. Both bridge ends occur twice: a square with a square hole gives 4 +
        // 4 + 2 = 10 points.
        for (int32_t i = 0; i <= bridge; ++i) merged.points.push_back(P.points[size_t(i)]);
        for (int32_t j = 0; j <= m; ++j) merged.points.push_back(H.points[size_t((k + j) % m)]);
        for (int32_t i = bridge; i < P.Count(); ++i) merged.points.push_back(P.points[size_t(i)]);
        // The points are already copied, and erasing from a list leaves the other iterator valid.
        work.erase(holeIt);
        work.erase(bridgePoly);
        work.push_back(std::move(merged));
    }
    out.insert(out.end(), work.begin(), work.end());
    return true;
}

// Clips n - 3 ears and adds the last triangle, so 10 points give 8 triangles. When no ear is found
// it returns false, with the triangles cut so far left in `out`.
bool KESPPartitioner::TriangulateByEars(const KESPPartitionPoly& poly, KESPPartitionPolyList& out) {
    const int32_t n = poly.Count();
    if (n < 3) return false;
    if (n == 3) {
        out.push_back(poly);
        out.back().hole = false;
        return true;
    }
    // Sized once and never grown, since the links point into this vector.
    std::vector<EarVertex> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        v[size_t(i)].p = poly.points[size_t(i)];
        v[size_t(i)].prev = &v[size_t((i + n - 1) % n)];
        v[size_t(i)].next = &v[size_t((i + 1) % n)];
    }
    for (EarVertex& e : v) RefreshEarVertex(e, v);
    for (int32_t clip = 0; clip < n - 3; ++clip) {
        EarVertex* best = nullptr;
        // Takes the sharpest ear first, the earliest on a tie.
        for (EarVertex& e : v)
            if (e.active && e.ear && (!best || e.angle > best->angle)) best = &e;
        if (!best) return false;
        out.push_back(Triangle(best->prev->p, best->p, best->next->p));
        best->active = false;
        best->prev->next = best->next;
        best->next->prev = best->prev;
        // Only the two neighbours' corners changed. After the last clip three vertices remain and
        // need no ear test.
        if (clip + 1 < n - 3) {
            RefreshEarVertex(*best->prev, v);
            RefreshEarVertex(*best->next, v);
        }
    }
    for (EarVertex& e : v)
        if (e.active) {
            out.push_back(Triangle(e.prev->p, e.p, e.next->p));
            break;
        }
    return true;
}

bool KESPPartitioner::Triangulate(const KESPPartitionPolyList& in, KESPPartitionPolyList& out) {
    KESPPartitionPolyList work;
    if (!MergeHoles(in, work)) return false;
    for (const KESPPartitionPoly& p : work)
        if (!TriangulateByEars(p, out)) return false;
    return true;
}

// A polygon without a reflex corner passes through whole, straight corners included. Otherwise its
// triangles are merged greedily, so the number of pieces need not be the smallest.
bool KESPPartitioner::PartitionConvexPoly(const KESPPartitionPoly& poly, KESPPartitionPolyList& out) {
    bool reflex = false;
    for (int32_t i = 0; i < poly.Count() && !reflex; ++i) reflex = Turn(poly.At(i - 1), poly.At(i), poly.At(i + 1)) < 0;
    if (!reflex) {
        out.push_back(poly);
        return true;
    }
    KESPPartitionPolyList work;
    if (!TriangulateByEars(poly, work)) return false;
    for (auto a = work.begin(); a != work.end(); ++a) {
        for (int32_t j = 0; j < a->Count(); ++j) {
            const Pt p1 = a->At(j), p2 = a->At(j + 1);
            // The first later triangle holding the same diagonal, opposite way.
            auto b = std::next(a);
            int32_t t = -1;
            for (; b != work.end() && t < 0; ++b)
                for (int32_t u = 0; u < b->Count(); ++u)
                    if (b->At(u) == p2 && b->At(u + 1) == p1) {
                        t = u;
                        break;
                    }
            if (t < 0) continue;
            // The loop stepped past the match before it stopped.
            --b;
            // Both corners where the pieces meet must stay strictly convex; a straight one keeps
            // the diagonal.
            if (!IsLeft(a->At(j - 1), p1, b->At(t + 2)) || !IsLeft(b->At(t - 1), p2, a->At(j + 2))) continue;
            // A[j+1] .. A[j-1], then B[t+1] .. B[t-1].
            KESPPartitionPoly joined;
            // Each loop leaves out its piece's last point, so both diagonal ends appear once: two
            // triangles give 3 + 3 - 2 = 4 points.
            for (int32_t q = 0; q + 1 < a->Count(); ++q) joined.points.push_back(a->At(j + 1 + q));
            for (int32_t q = 0; q + 1 < b->Count(); ++q) joined.points.push_back(b->At(t + 1 + q));
            *a = std::move(joined);
            work.erase(b);
            // The edges of the grown piece are renumbered, so the search restarts at edge 0. Every
            // merge removes a piece, which bounds the restarts.
            j = -1;
        }
    }
    out.insert(out.end(), work.begin(), work.end());
    return true;
}

// On failure `out` may already hold pieces of earlier polygons.
bool KESPPartitioner::PartitionConvex(const KESPPartitionPolyList& in, KESPPartitionPolyList& out) {
    KESPPartitionPolyList work;
    if (!MergeHoles(in, work)) return false;
    for (const KESPPartitionPoly& p : work)
        if (!PartitionConvexPoly(p, out)) return false;
    return true;
}
