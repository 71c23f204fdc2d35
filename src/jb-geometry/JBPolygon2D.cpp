// Sections: life cycle and edits; Bless and Check; distance and point
// queries; convex hull and ReadVertices.
#include "jb-geometry/JBPolygon2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jb-core/jb_alloc.h"
#include "jb-geometry/JBIntersect.h"
#include "jb-util/JBRadixSort.h"

namespace {

using Vec = JBMetaVec2D<float>;

// True for the values 1, 3, 5 and 7, which carry a winding; 9 and 17 also have the known bit but
// fail the second test.
bool IsBlessedSimple(uint32_t info) {
    return (info & JBPolygon2D::POLY_KNOWN_BIT) &&
           !(info & (JBPolygon2D::POLY_COMPLEX_BIT | JBPolygon2D::POLY_CORRUPT_BIT));
}

// Needs n of at least 1, because the box starts as the first vertex.
void ComputeBounds(const Vec* v, uint64_t n, JBMetaRect<float>& r) {
    r.Init(v[0]);
    for (uint64_t i = 1; i < n; ++i) r.Grow(v[i]);
}

}  // namespace

//----------------------------------------------------------------------------
// Life cycle and edits
//----------------------------------------------------------------------------

JBPolygon2D::JBPolygon2D() : mInfo(0), mArea(0.0f), mBounds{0, 0, 0, 0} {}

JBPolygon2D::~JBPolygon2D() { mVertices.Resize(0); }

const JBMetaVec2D<float>& JBPolygon2D::GetVertex(uint64_t i) const {
    // Static because the method returns a reference, which a local would leave dangling.
    static const Vec kNone = {0.0f, 0.0f};
    if (mVertices.size == 0) return kNone;  // nothing to wrap around
    return mVertices.data[i % mVertices.size];
}

void JBPolygon2D::SetVertex(uint64_t i, const JBMetaVec2D<float>& p) {
    if (i >= mVertices.size) return;  // outside the ring: nothing to write
    mVertices.data[i] = p;
    mInfo = 0;
}

void JBPolygon2D::SetVertex(uint64_t i, float x, float y) { SetVertex(i, Vec{x, y}); }

uint32_t JBPolygon2D::SetVertices(const JBMetaVec2D<float>* points, uint64_t count) {
    // The info is cleared only once the resize has succeeded, so a failed call keeps the old
    // vertices together with the info that describes them. The count check keeps a null pointer
    // away from memcpy when there is nothing to copy.
    const uint32_t r = mVertices.Resize(count);
    if (r != JB_LEAN_OK) return r;
    if (count) std::memcpy(mVertices.data, points, count * sizeof(Vec));
    mInfo = 0;
    return 0;
}

// Changes the vertex count itself, not just the capacity, so the caller has to fill the ring and
// then call Bless. The info is cleared first and is lost even if the resize fails.
uint32_t JBPolygon2D::ReserveVertices(uint64_t count) {
    mInfo = 0;
    return mVertices.Resize(count);
}

uint32_t JBPolygon2D::Copy(const JBPolygon2D& other) {
    if (&other == this) return 0;
    const uint32_t r = mVertices.Resize(other.mVertices.size);
    if (r != JB_LEAN_OK) return r;
    if (other.mVertices.size) std::memcpy(mVertices.data, other.mVertices.data, other.mVertices.size * sizeof(Vec));
    // The cached values describe the vertices just copied, so the copy needs no Bless of its own.
    mInfo = other.mInfo;
    mArea = other.mArea;
    mBounds = other.mBounds;
    return 0;
}

void JBPolygon2D::ReverseWinding() {
    // The last vertex becomes vertex 0. Area, bounds and convexity do not depend on the direction
    // of travel, so only the winding bit flips: 1 becomes 3, 5 becomes 7, and back.
    std::reverse(mVertices.data, mVertices.data + mVertices.size);
    // A complex or corrupt polygon has no winding to flip.
    if (IsBlessedSimple(mInfo)) mInfo ^= POLY_CLOCKWISE_BIT;
}

void JBPolygon2D::Snap(float xGrid, float yGrid) {
    for (uint64_t i = 0; i < mVertices.size; ++i) {
        Vec& v = mVertices.data[i];
        if (xGrid != 0.0f) v.x = floorf(v.x / xGrid + 0.5f) * xGrid;
        if (yGrid != 0.0f) v.y = floorf(v.y / yGrid + 0.5f) * yGrid;
    }
}

void JBPolygon2D::Transform(const JBMetaAffine2D<float>& mtx) {
    for (uint64_t i = 0; i < mVertices.size; ++i) mtx.Transform(mVertices.data[i]);
    // An unknown polygon has no cached values to carry over, and its vertices have already moved.
    if (!(mInfo & POLY_KNOWN_BIT)) return;
    const float det = mtx.Determinant();
    if (det == 0.0f) {
        mInfo = 0;
        return;
    }
    if (det < 0.0f && IsBlessedSimple(mInfo)) mInfo ^= POLY_CLOCKWISE_BIT;
    // Keep the cached measures true to the moved vertices.
    if (mVertices.size) ComputeBounds(mVertices.data, mVertices.size, mBounds);
    // The determinant is the factor by which areas grow: scaling x by 2 and y by 3 multiplies the
    // area by 6. A mirroring transform makes it negative, hence the absolute value.
    mArea *= std::fabs(det);
}

//----------------------------------------------------------------------------
// Bless and Check
//----------------------------------------------------------------------------

uint32_t JBPolygon2D::Bless() {
    const uint64_t n = mVertices.size;
    if (n < 3) {
        mInfo = POLY_CORRUPT;
        return mInfo;
    }
    const Vec* v = mVertices.data;
    ComputeBounds(v, n, mBounds);

    uint64_t left = 0, right = 0;
    for (uint64_t k = 0; k < n; ++k) {
        const Vec& a = v[k];
        const Vec& b = v[(k + 1) % n];
        const Vec& c = v[(k + 2) % n];
        // Cross product of edge a-b and the edge after it: positive for a left turn at b, negative
        // for a right turn. The two counters only serve to tell convex from concave further down.
        const float g = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (g > 0.0f) ++left;
        else if (g < 0.0f) ++right;
        else continue;

        if (k >= 2) {
            const uint64_t first = (k + 1 == n) ? 1 : 0;  // the closing edge meets edge 0
            // Edge k is tested against earlier edges that share no vertex with it, since
            // neighbours always meet at their common end and would count as crossing. In a ring of
            // 4, edge 2 is tested against edge 0, and edge 3 against edge 1 only.
            for (uint64_t l = first; l + 2 <= k; ++l) {
                if (JBIntersect::SegmentToSegment2D(a, b, v[l], v[l + 1]) == 0) {
                    // The segment test includes end points, so a vertex resting on a distant edge
                    // also ends up here. This return leaves mArea as it was, although mBounds is
                    // already new.
                    mInfo = POLY_COMPLEX;
                    return mInfo;
                }
            }
        }
    }

    // Products of two floats are exact in double; only the sum rounds.
    double sum = 0.0;
    // Shoelace sum, twice the signed area and positive for anticlockwise rings. The square (0,0),
    // (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8, which gives an area of 4.
    for (uint64_t i = 0; i < n; ++i) {
        const Vec& p = v[i];
        const Vec& q = v[(i + 1) % n];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
    const double signedArea = sum * 0.5;
    mArea = float(std::fabs(signedArea));

    // The winding comes from the sign of the area: turn counts alone cannot
    // tell it for concave outlines (a crescent has as many turns each way).
    if (signedArea == 0.0) {
        mInfo = POLY_CORRUPT;
    } else {
        mInfo = POLY_KNOWN_BIT;
        if (signedArea < 0.0) mInfo |= POLY_CLOCKWISE_BIT;
        // A convex ring turns one way throughout, so having turns of both kinds makes it concave.
        if (left && right) mInfo |= POLY_CONCAVE_BIT;
    }
    return mInfo;
}

bool JBPolygon2D::Check(uint32_t q) const {
    const uint32_t i = mInfo;
    switch (q) {
        // 24 is the complex and corrupt bits together. Info 7 passes because its known bit is set
        // and neither of those is; 17 fails on the corrupt bit.
        case IS_VALID: return (i & 1) && !(i & 24);
        case IS_INVALID: return (i & 24) && (i & 1);
        case IS_COMPLEX: return i == POLY_COMPLEX;
        case IS_CORRUPT: return i == POLY_CORRUPT;
        case IS_KNOWN: return i != 0;
        case IS_UNKNOWN: return i == 0;
        case IS_CONVEX: return (i & 5) == 1;
        case IS_CONCAVE: return (i & 5) == 5;
        case IS_CLOCKWISE: return (i & 3) == 3;
        case IS_ANTICLOCKWISE: return (i & 3) == 1;
        case IS_CLOCKWISE_CONVEX: return (i & 7) == 3;
        case IS_CLOCKWISE_CONCAVE: return (i & 7) == 7;
        case IS_ANTICLOCKWISE_CONVEX: return (i & 7) == 1;
        case IS_ANTICLOCKWISE_CONCAVE: return (i & 7) == 5;
        default: return false;
    }
}

//----------------------------------------------------------------------------
// Distance and point queries
//----------------------------------------------------------------------------

bool JBPolygon2D::GetDistance(const JBMetaVec2D<float>& p, float& distance, JBMetaVec2D<float>& nearest) const {
    const uint64_t n = mVertices.size;
    if (n == 0) return false;
    const Vec* v = mVertices.data;
    float best = 0.0f;
    Vec bestPoint = v[0];
    bool have = false;
    for (uint64_t i = 0; i < n; ++i) {
        const Vec& a = v[i];
        const Vec& b = v[(i + 1) % n];
        const Vec e = b - a;
        // Projections onto the edge direction. be - ae is the squared edge length, so ae is the
        // smaller end, and pe between the two means that the perpendicular from p lands on the
        // edge itself.
        const float pe = p.Dot(e), ae = a.Dot(e), be = b.Dot(e);
        Vec q;
        if (e.x == 0.0f && e.y == 0.0f) {
            // A zero-length edge is its vertex.
            q = a;
        } else if (ae <= pe && pe <= be) {
            // Moves p along the unit normal by its signed distance to the edge's line. For the
            // edge (0,0)-(4,0) and p = (1,3) the normal is (0,-1) and the distance 3, so q =
            // (1,0).
            Vec nrm{e.y, -e.x};
            nrm.Norm();
            q = p + nrm * (a.Dot(nrm) - p.Dot(nrm));
        } else {
            q = pe < ae ? a : b;
        }
        const float d = p.Dist(q);
        // The strict comparison keeps the earliest edge when several are equally near.
        if (!have || d < best) {
            best = d;
            bestPoint = q;
            have = true;
        }
    }
    distance = best;
    nearest = bestPoint;
    return true;
}

uint32_t JBPolygon2D::PointInside(const JBMetaVec2D<float>& p, float pad) const {
    if (pad != 0.0f) {
        float d;
        Vec q;
        // This settles only points near the outline; those farther away than |pad| go on to the
        // exact test below.
        if (GetDistance(p, d, q) && d <= std::fabs(pad)) return pad < 0.0f ? POINT_OUTSIDE : POINT_ON_BOUNDARY;
    }
    const uint64_t n = mVertices.size;
    if (n == 0) return POINT_OUTSIDE;
    const Vec* v = mVertices.data;
    // The bounds of the vertices themselves: the cached ones may be stale.
    JBMetaRect<float> bounds;
    ComputeBounds(v, n, bounds);
    if (!bounds.Contains(p.x, p.y)) return POINT_OUTSIDE;

    // Counts the edges that a ray from p towards larger x crosses; an odd number means inside. For
    // p = (1,2) in the square from (0,0) to (4,4), only the right edge is crossed, so the flag
    // flips once.
    bool inside = false;
    for (uint64_t i = 0; i < n; ++i) {
        const float x1 = v[i].x, y1 = v[i].y;
        const float x2 = v[(i + 1) % n].x, y2 = v[(i + 1) % n].y;
        // A vertex is on the outline, also at a local minimum of y, which no
        // edge's half-open span counts.
        if (p.x == x1 && p.y == y1) return POINT_ON_BOUNDARY;
        // An edge wholly to the left of p can neither contain it nor meet the ray.
        if (p.x > std::max(x1, x2)) continue;
        if (y1 == y2) {
            // A horizontal edge only matters when the point lies on it.
            if (p.y == y1 && p.x >= std::min(x1, x2)) return POINT_ON_BOUNDARY;
            continue;
        }
        // The span leaves out its lower end, so a ray through a vertex where the outline continues
        // upwards counts one of the two edges, not both. At a peak both count and cancel out.
        if (std::min(y1, y2) < p.y && p.y <= std::max(y1, y2)) {
            // At an end point the crossing is that vertex exactly; the
            // formula alone can miss it by rounding.
            const float xi = p.y == y2 ? x2 : (x2 - x1) * (p.y - y1) / (y2 - y1) + x1;
            if (p.x == xi) return POINT_ON_BOUNDARY;
            if (x1 == x2 || p.x <= xi) inside = !inside;
        }
    }
    return inside ? POINT_INSIDE : POINT_OUTSIDE;
}

//----------------------------------------------------------------------------
// Convex hull and ReadVertices
//----------------------------------------------------------------------------

namespace {

// Float bit pattern made to sort as an unsigned number.
uint32_t SortableKey(float f) { return JBRadixFloatKey(f); }

// A hull point travels through the radix sort as the record's payload.
static_assert(sizeof(Vec) == sizeof(uint64_t), "a hull point fits the payload");
// Copies the raw bits through memcpy, which avoids reading a point through an integer pointer;
// UnpackPoint restores exactly the same two floats.
uint64_t PackPoint(const Vec& p) {
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    return bits;
}

Vec UnpackPoint(uint64_t bits) {
    Vec p;
    std::memcpy(&p, &bits, sizeof bits);
    return p;
}

// Positive when b lies to the left of the line from o to a, 0 when the three are collinear.
inline float Turn(const Vec& o, const Vec& a, const Vec& b) { return (a - o).Cross(b - o); }

}  // namespace

JBStreamResult JBPolygon2D::BuildConvexHull(JBMetaVec2D<float>* out, JBMetaVec2D<float>* points, uint64_t count,
                                            uint32_t sortMode) {
    if (count == 0) return {0, 0};
    if (sortMode == SORT_QUICK) {
        std::sort(points, points + count,
                  [](const Vec& a, const Vec& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    } else if (sortMode == SORT_RADIX) {
        // Room for two arrays of count records: the first half holds the input, the second is the
        // radix sort's working space.
        JBRadixRecord32* recs = static_cast<JBRadixRecord32*>(jb_try_malloc(2 * count * sizeof(JBRadixRecord32)));
        if (!recs) return {2, 0};
        const float fc = float(count);
        for (uint64_t i = 0; i < count; ++i)
            recs[i] = {SortableKey(fc * points[i].x + points[i].y), PackPoint(points[i])};
        JBRadixRecord32* sorted = recs;
        if (count <= JB_RADIX_SORT_MAX_COUNT) {
            sorted = JBRadixSort32(recs, recs + count, static_cast<uint32_t>(count));
        } else {
            // The radix sort counts in 16 bits; larger sets take the comparison sort, equally stable.
            std::stable_sort(recs, recs + count,
                             [](const JBRadixRecord32& a, const JBRadixRecord32& b) { return a.key < b.key; });
        }
        // The sort reports where its result lies, so the points are read through sorted, while the
        // block must be freed through recs, its start.
        for (uint64_t i = 0; i < count; ++i) points[i] = UnpackPoint(sorted[i].payload);
        jb_free(recs);
    }

    // Lower chain, from the first sorted point to the last. A new point removes earlier ones that
    // would make a right turn or a straight line, which is also how collinear points and
    // duplicates drop out.
    uint64_t k = 0;
    for (uint64_t i = 0; i < count; ++i) {
        while (k >= 2 && Turn(out[k - 2], out[k - 1], points[i]) <= 0.0f) --k;
        out[k++] = points[i];
    }
    // The upper chain may not remove the lower chain's last point, so popping needs at least one
    // point beyond it.
    const uint64_t lower = k + 1;
    // The walk back starts at the second-to-last point, as the last one is already in out, and
    // ends at points[0].
    for (uint64_t i = count - 1; i-- > 0;) {
        while (k >= lower && Turn(out[k - 2], out[k - 1], points[i]) <= 0.0f) --k;
        out[k++] = points[i];
    }
    // The upper chain closes on the starting point, and k - 1 drops that repeat. Sorted input
    // (0,0), (1,0), (1,1), (2,0) leaves (0,0), (2,0), (1,1), (0,0) in out and returns 3. A single
    // point returns 0.
    return {0, k - 1};
}

JBStreamResult JBPolygon2D::ReadVertices(JBStream& stream, uint64_t count, uint32_t sortMode) {
    // The old ring is dropped before anything can fail, so an error or a short read leaves an
    // empty, unknown polygon.
    mVertices.Resize(0);
    mInfo = 0;
    if (count == 0) return {0, 0};
    // Keeps the byte sizes below from wrapping around: the hull buffer takes 16 bytes per point.
    if (count > (UINT64_MAX / 32)) return {2, 0};

    const uint64_t pointBytes = count * sizeof(Vec);
    const uint64_t hullBytes = 2 * count * sizeof(Vec);
    // Small inputs avoid the heap. At 8 bytes a point this buffer holds 128 points, while the hull
    // needs twice the room and moves to the heap above 64.
    alignas(8) unsigned char pointStack[1024];
    alignas(8) unsigned char hullStack[1024];
    unsigned char* pointHeap = nullptr;
    unsigned char* hullHeap = nullptr;
    Vec* pts = reinterpret_cast<Vec*>(pointStack);
    Vec* hull = reinterpret_cast<Vec*>(hullStack);
    if (pointBytes > sizeof(pointStack)) {
        pointHeap = static_cast<unsigned char*>(jb_try_malloc(pointBytes));
        if (!pointHeap) return {2, 0};
        pts = reinterpret_cast<Vec*>(pointHeap);
    }
    if (hullBytes > sizeof(hullStack)) {
        hullHeap = static_cast<unsigned char*>(jb_try_malloc(hullBytes));
        if (!hullHeap) {
            jb_free(pointHeap);
            return {2, 0};
        }
        hull = reinterpret_cast<Vec*>(hullHeap);
    }

    JBStreamResult result{0, 0};
    const JBStreamResult read = stream.ReadBytes(pts, pointBytes);
    if (read.code != 0) {
        // A stream that ends early without an error code matches neither branch, so the result
        // stays {0, 0}.
        result = {read.code, 0};
    } else if (read.size == pointBytes) {
        const JBStreamResult h = BuildConvexHull(hull, pts, count, sortMode);
        if (h.code != 0) {
            result = {h.code, 0};
        } else if (mVertices.Resize(h.size) != JB_LEAN_OK) {
            result = {2, 0};
        } else {
            if (h.size) std::memcpy(mVertices.data, hull, h.size * sizeof(Vec));
            // The returned info is not passed on: a hull of 2 points still reports success, and
            // the caller learns from Check that the polygon is corrupt.
            Bless();
            result = h;
        }
    }
    // Every outcome after the allocations comes through here, so both buffers are released once,
    // whether or not the read succeeded.
    jb_free(pointHeap);
    jb_free(hullHeap);
    return result;
}
