// Sections: vertex pool; rings and insertion; crossings; classification;
// tracing; the two clip operations.
#include "jb-geometry/LNPolygonClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jb-core/jb_alloc.h"
#include "jb-geometry/JBIntersect.h"

namespace {

using Vec = JBMetaVec2D<float>;

inline Vec Pos(const LNClipVertex* v) { return {v->x, v->y}; }
inline bool SamePos(const LNClipVertex* a, const LNClipVertex* b) { return a->x == b->x && a->y == b->y; }
inline float CrossDir(const float* c, const float* d) { return c[0] * d[1] - c[1] * d[0]; }

// Writes one point (two floats) to the vertex stream.
void WritePoint(JBStream& s, float x, float y) {
    const float xy[2] = {x, y};
    s.WriteBytes(xy, sizeof(xy));
}

void WriteCount(JBStream& s, uint64_t n) { s.WriteBytes(&n, sizeof(n)); }

}  // namespace

//----------------------------------------------------------------------------
// Vertex pool
//----------------------------------------------------------------------------

LNVertexFactory::~LNVertexFactory() {}

LNClipVertex* LNVertexFactory::Alloc() {
    LNClipVertex* v = nullptr;
    const uint64_t cursor = GetCursor();
    if (GetWriteBuffer() && cursor + sizeof(LNClipVertex) <= GetLength()) {
        v = reinterpret_cast<LNClipVertex*>(static_cast<unsigned char*>(GetWriteBuffer()) + cursor);
        Seek(int32_t(sizeof(LNClipVertex)), JB_SEEK_CUR);
    } else {
        v = static_cast<LNClipVertex*>(jb_try_malloc(sizeof(LNClipVertex)));
        if (!v) return nullptr;
    }
    std::memset(static_cast<void*>(v), 0, sizeof(LNClipVertex));
    return v;
}

bool LNVertexFactory::Owns(const LNClipVertex* v) const {
    const unsigned char* base = static_cast<const unsigned char*>(GetWriteBuffer());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v);
    return base && p >= base && p < base + GetCapacity();
}

//----------------------------------------------------------------------------
// Rings and insertion
//----------------------------------------------------------------------------

LNPolygonClipper::Ring LNPolygonClipper::BuildRing(LNVertexFactory& factory, const Vec* src, uint64_t n) {
    Ring ring;
    if (n == 0) return ring;

    // Walk the vertices anticlockwise, so that entering and leaving mean the
    // same thing on both rings and on the line.
    double sum = 0.0;
    for (uint64_t i = 0; i < n; ++i) {
        const Vec& p = src[i];
        const Vec& q = src[(i + 1) % n];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
    const bool reverse = sum < 0.0;
    auto at = [&](uint64_t i) -> const Vec& { return reverse ? src[n - 1 - i] : src[i]; };

    LNClipVertex* last = nullptr;
    for (uint64_t i = 0; i < n; ++i) {
        const Vec& b = at(i);
        const Vec& a = at((i + n - 1) % n);
        if (a == b) continue;
        uint64_t j = 1;
        while (j < n && at((i + j) % n) == b) ++j;
        if (j == n) break;  // every vertex is the same point
        const Vec& c = at((i + j) % n);
        Vec in = b - a, out = c - b;
        in.Norm();
        out.Norm();
        const float dot = in.Dot(out);
        if (dot == 1.0f || dot == -1.0f) continue;

        LNClipVertex* v = factory.Alloc();
        if (!v) {
            ring.failed = true;
            break;
        }
        v->x = b.x;
        v->y = b.y;
        v->kind = LNClipVertex::KIND_ORDINARY;
        v->dir[0] = out.x;
        v->dir[1] = out.y;
        v->distance = b.Dot(out);
        if (!ring.first) {
            ring.first = v;
        } else {
            last->next = v;
            last->nextCorner = v;
            v->prev = last;
        }
        last = v;
        ++ring.count;
    }
    if (ring.first) {
        last->next = ring.first;
        last->nextCorner = ring.first;
        ring.first->prev = last;
    }
    return ring;
}

void LNPolygonClipper::FreeRing(LNVertexFactory& factory, LNClipVertex* first) {
    LNClipVertex* v = first;
    while (v) {
        LNClipVertex* next = v->next;
        if (!factory.Owns(v)) jb_free(v);
        if (next == first) break;
        v = next;
    }
}

namespace {

// A crossing on the edge that starts at corner r, linked in distance order
// among the crossings already on that edge (ties after them).
LNClipVertex* InsertOnEdge(LNVertexFactory& f, LNClipVertex* r, const Vec& p) {
    LNClipVertex* v = f.Alloc();
    if (!v) return nullptr;
    v->x = p.x;
    v->y = p.y;
    v->kind = LNClipVertex::KIND_UNCLASSIFIED;
    v->dir[0] = r->dir[0];
    v->dir[1] = r->dir[1];
    v->distance = p.x * v->dir[0] + p.y * v->dir[1];
    v->nextCorner = r->nextCorner;
    LNClipVertex* after = r;
    while (after->next != r->nextCorner && after->next->distance <= v->distance) after = after->next;
    v->next = after->next;
    v->prev = after;
    after->next->prev = v;
    after->next = v;
    return v;
}

// A crossing on the line list, kept in ascending distance along the line.
// The list is linear: the first record has no prev, the last no next.
LNClipVertex* InsertOnLine(LNVertexFactory& f, LNClipVertex*& head, const Vec& p, const float* dir) {
    LNClipVertex* v = f.Alloc();
    if (!v) return nullptr;
    v->x = p.x;
    v->y = p.y;
    v->kind = LNClipVertex::KIND_UNCLASSIFIED;
    v->dir[0] = dir[0];
    v->dir[1] = dir[1];
    v->distance = p.x * dir[0] + p.y * dir[1];
    LNClipVertex* prev = nullptr;
    LNClipVertex* cur = head;
    while (cur && cur->distance <= v->distance) {
        prev = cur;
        cur = cur->next;
    }
    v->next = cur;
    v->prev = prev;
    if (cur) cur->prev = v;
    if (prev) prev->next = v;
    else head = v;
    return v;
}

void FreeList(LNVertexFactory& f, LNClipVertex* head) {
    while (head) {
        LNClipVertex* next = head->next;
        if (!f.Owns(head)) jb_free(head);
        head = next;
    }
}

// The pool's buffer: three records per vertex of the clipped polygon, on
// the heap so that no polygon size can overflow the stack.
struct Pool {
    LNVertexFactory factory;
    void* buffer = nullptr;
    explicit Pool(uint64_t vertices) {
        const uint64_t bytes = vertices * 3 * sizeof(LNClipVertex);
        if (vertices && vertices < (uint64_t(1) << 40)) buffer = jb_try_malloc(size_t(bytes));
        if (buffer) factory.SetBuffer(buffer, bytes, bytes);
    }
    ~Pool() { jb_free(buffer); }
};

}  // namespace

//----------------------------------------------------------------------------
// Crossings
//----------------------------------------------------------------------------

bool LNPolygonClipper::IntersectEdges(const LNClipVertex* a, const LNClipVertex* b, Vec& point) {
    const Vec p0 = Pos(a), p1 = Pos(a->nextCorner), q0 = Pos(b), q1 = Pos(b->nextCorner);
    const Vec r = p1 - p0, s = q1 - q0, w = p0 - q0;
    const float h = s.y * r.x - s.x * r.y;
    if (h == 0.0f) return false;
    const float t = (w.y * s.x - w.x * s.y) / h;
    const float u = (w.y * r.x - w.x * r.y) / h;
    if (!(t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f)) return false;
    point = p0 + r * t;
    return true;
}

bool LNPolygonClipper::IntersectEdgeLine(const LNClipVertex* a, const JBPlane2D& line, Vec& point) {
    const Vec p0 = Pos(a);
    if (line.Dist(p0) == 0.0f) {
        point = p0;
        return true;
    }
    const Vec e = Pos(a->nextCorner) - p0;
    float t;
    if (JBIntersect::RayToPlane2D(p0, e, line, t) != 0) return false;
    if (!(t > 0.0f && t < 1.0f)) return false;
    point = p0 + e * t;
    return true;
}

//----------------------------------------------------------------------------
// Classification
//----------------------------------------------------------------------------

void LNPolygonClipper::Classify(LNClipVertex* first, bool isLineList, uint64_t count) {
    if (!first) return;
    if (isLineList) {
        uint32_t k = LNClipVertex::KIND_ENTERING;
        for (LNClipVertex* v = first; v; v = v->next) {
            if (v->kind != LNClipVertex::KIND_UNCLASSIFIED) continue;
            v->kind = k;
            k = k == LNClipVertex::KIND_ENTERING ? LNClipVertex::KIND_LEAVING : LNClipVertex::KIND_ENTERING;
        }
        return;
    }

    uint32_t lastSwitch = LNClipVertex::KIND_ORDINARY;
    LNClipVertex* p = first;
    for (uint64_t guard = 0; guard < count; ++guard) {
        LNClipVertex* const next = p->next;
        uint32_t kind = LNClipVertex::KIND_ORDINARY;
        if (p->kind == LNClipVertex::KIND_UNCLASSIFIED && p->neighbour &&
            (!p->prev || p->prev->neighbour != p->neighbour)) {
            const float* c = p->neighbour->dir;
            // q: the last record before p that leaves in another direction
            // and lies elsewhere.
            LNClipVertex* q = p->prev;
            for (uint64_t g = 0; g < count && q != p && (CrossDir(c, q->dir) == 0.0f || SamePos(q, p)); ++g)
                q = q->prev;
            // s: the first record from p on that leaves in another direction.
            LNClipVertex* s = p;
            for (uint64_t g = 0; g < count && CrossDir(c, s->dir) == 0.0f; ++g) {
                s = s->next;
                s->kind = LNClipVertex::KIND_ORDINARY;
            }
            const float cq = CrossDir(c, q->dir), cs = CrossDir(c, s->dir);
            if ((cq < 0.0f && cs < 0.0f) || (cq > 0.0f && cs > 0.0f)) {
                const uint32_t k = cs > 0.0f ? LNClipVertex::KIND_ENTERING : LNClipVertex::KIND_LEAVING;
                if (k == lastSwitch) {
                    kind = LNClipVertex::KIND_ORDINARY;
                } else {
                    kind = k;
                    lastSwitch = k;
                }
            }
        } else if (p->kind != LNClipVertex::KIND_UNCLASSIFIED) {
            kind = p->kind;  // already settled (a corner, or set by its partner)
        }
        p->kind = kind;
        if (kind == LNClipVertex::KIND_ORDINARY && p->neighbour) p->neighbour->kind = LNClipVertex::KIND_ORDINARY;
        p = next;
        if (p == first) break;
    }
}

//----------------------------------------------------------------------------
// Tracing
//----------------------------------------------------------------------------

uint64_t LNPolygonClipper::Trace(LNClipVertex* ringA, uint64_t countA, LNClipVertex* other, bool otherIsLine,
                                 uint64_t countOther, JBStream& vertices, JBStream& counts) {
    Classify(ringA, false, countA);
    Classify(other, otherIsLine, countOther);

    // Every record is visited at most once per outline; this bounds a walk
    // even over inconsistent classifications.
    const uint64_t limit = 2 * (countA + countOther) + 4;
    uint64_t polygons = 0;
    LNClipVertex* start = ringA;
    for (uint64_t i = 0; start && i < countA; ++i, start = start->next) {
        if (start->visited || start->kind != LNClipVertex::KIND_ENTERING) continue;
        LNClipVertex* cur = start;
        // Each point is written once the next distinct one is known, so that
        // a closing point equal to the first is left out of the stream as it
        // is left out of the count: both streams stay in step.
        const float firstX = cur->x, firstY = cur->y;
        float lastX = cur->x, lastY = cur->y;
        WritePoint(vertices, cur->x, cur->y);
        uint64_t written = 1, steps = 0;
        bool pending = false;
        while (cur && !cur->visited && steps < limit) {
            cur->visited = 1;
            if (cur->neighbour) cur->neighbour->visited = 1;
            const bool forward = cur->kind == LNClipVertex::KIND_ENTERING;
            do {
                cur = forward ? cur->next : cur->prev;
                ++steps;
                if (!cur) break;
                if (cur->x != lastX || cur->y != lastY) {
                    if (pending) {
                        WritePoint(vertices, lastX, lastY);
                        ++written;
                    }
                    lastX = cur->x;
                    lastY = cur->y;
                    pending = true;
                }
            } while (cur->kind == LNClipVertex::KIND_ORDINARY && steps < limit);
            if (!cur) break;
            cur = cur->neighbour;
        }
        if (pending && !(lastX == firstX && lastY == firstY)) {
            WritePoint(vertices, lastX, lastY);
            ++written;
        }
        WriteCount(counts, written);
        ++polygons;
    }
    return polygons;
}

//----------------------------------------------------------------------------
// The two clip operations
//----------------------------------------------------------------------------

namespace {

bool VertexArrayInside(const JBPolygon2D& outer, const Vec* v, uint64_t n) {
    // No vertex and no edge midpoint outside, and at least one point off the
    // outline (or every one on it: the outlines coincide).
    for (uint64_t i = 0; i < n; ++i) {
        const Vec mid = (v[i] + v[(i + 1) % n]) * 0.5f;
        if (outer.PointInside(v[i]) == JBPolygon2D::POINT_OUTSIDE) return false;
        if (outer.PointInside(mid) == JBPolygon2D::POINT_OUTSIDE) return false;
    }
    return true;
}

// True when p lies on the segment a-b (end points included), exactly.
bool OnSegment(const LNClipVertex* a, const LNClipVertex* b, const LNClipVertex* p) {
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double px = double(p->x) - a->x, py = double(p->y) - a->y;
    if (ex * py - ey * px != 0.0) return false;
    const double d = px * ex + py * ey;
    return d >= 0.0 && d <= ex * ex + ey * ey;
}

// True when a corner of one ring lies on the other's outline. Such contacts
// give no strict crossing, so the tracing would miss shared edge pieces.
bool RingsTouch(const LNPolygonClipper::Ring& a, const LNPolygonClipper::Ring& b) {
    for (int pass = 0; pass < 2; ++pass) {
        const LNPolygonClipper::Ring& x = pass ? b : a;
        const LNPolygonClipper::Ring& y = pass ? a : b;
        const LNClipVertex* p = x.first;
        for (uint64_t i = 0; i < x.count; ++i, p = p->nextCorner) {
            const LNClipVertex* e = y.first;
            for (uint64_t j = 0; j < y.count; ++j, e = e->nextCorner)
                if (OnSegment(e, e->nextCorner, p)) return true;
        }
    }
    return false;
}

bool AnyCrossing(const LNPolygonClipper::Ring& a, const LNPolygonClipper::Ring& b) {
    const LNClipVertex* ca = a.first;
    for (uint64_t i = 0; i < a.count; ++i, ca = ca->nextCorner) {
        const LNClipVertex* cb = b.first;
        for (uint64_t j = 0; j < b.count; ++j, cb = cb->nextCorner) {
            Vec p;
            if (LNPolygonClipper::IntersectEdges(ca, cb, p)) return true;
        }
    }
    return false;
}

void WritePolygon(const Vec* v, uint64_t n, JBStream& vertices, JBStream& counts) {
    for (uint64_t i = 0; i < n; ++i) WritePoint(vertices, v[i].x, v[i].y);
    WriteCount(counts, n);
}

}  // namespace

uint64_t LNPolygonClipper::ClipToPolygon(const JBPolygon2D& a, const JBPolygon2D& b, const JBMetaAffine3D<float>* mtx,
                                         JBStream& vertices, JBStream& counts) {
    const uint64_t na = a.mVertices.size, nb = b.mVertices.size;
    if (na < 3 || nb < 3) return 0;

    // Polygon B in place: moved first, so that its ring's directions and
    // distances describe the moved outline.
    JBPolygon2D moved;
    const JBPolygon2D* pb = &b;
    if (mtx) {
        if (moved.Copy(b) != 0) return 0;
        for (uint64_t i = 0; i < nb; ++i) mtx->Transform(moved.mVertices.data[i]);
        pb = &moved;
    }

    Pool pool(na);
    Ring ra = BuildRing(pool.factory, a.mVertices.data, na);
    Ring rb = BuildRing(pool.factory, pb->mVertices.data, nb);

    // Outlines in contact (a corner on the other's edge, shared edge pieces)
    // have no strict crossings there. B is then moved by a tiny amount, a
    // few hundred thousandths of the polygons' size, in a direction no axis-
    // aligned or diagonal edge shares, which turns every contact into proper
    // crossings. The result is off by that amount at most.
    JBPolygon2D nudged;
    if (!ra.failed && !rb.failed && ra.first && rb.first && RingsTouch(ra, rb)) {
        // One outline inside the other, touching it from within, needs no
        // nudge: the inner polygon is the answer, exactly.
        if (!AnyCrossing(ra, rb)) {
            const JBPolygon2D* inner = VertexArrayInside(*pb, a.mVertices.data, na)   ? &a
                                       : VertexArrayInside(a, pb->mVertices.data, nb) ? pb
                                                                                      : nullptr;
            if (inner) {
                WritePolygon(inner->mVertices.data, inner->mVertices.size, vertices, counts);
                FreeRing(pool.factory, ra.first);
                FreeRing(pool.factory, rb.first);
                return 1;
            }
        }
        float extent = 0.0f;
        for (const JBPolygon2D* p : {&a, pb})
            for (uint64_t i = 0; i < p->mVertices.size; ++i)
                extent =
                    std::max(extent, std::max(std::fabs(p->mVertices.data[i].x), std::fabs(p->mVertices.data[i].y)));
        if (extent == 0.0f) extent = 1.0f;
        for (float scale : {3e-5f, 7e-5f, 1.9e-4f}) {
            if (nudged.Copy(*pb) != 0) break;
            const float dx = extent * scale * 0.6180340f, dy = extent * scale * 0.7861514f;
            for (uint64_t i = 0; i < nb; ++i) {
                nudged.mVertices.data[i].x += dx;
                nudged.mVertices.data[i].y += dy;
            }
            FreeRing(pool.factory, rb.first);
            rb = BuildRing(pool.factory, nudged.mVertices.data, nb);
            pb = &nudged;
            if (rb.failed || !rb.first || !RingsTouch(ra, rb)) break;
        }
    }
    uint64_t result = 0;
    bool ok = !ra.failed && !rb.failed && ra.first && rb.first;
    uint64_t crossings = 0;
    if (ok) {
        LNClipVertex* ca = ra.first;
        for (uint64_t i = 0; ok && i < ra.count; ++i, ca = ca->nextCorner) {
            LNClipVertex* cb = rb.first;
            for (uint64_t j = 0; j < rb.count; ++j, cb = cb->nextCorner) {
                Vec p;
                if (!IntersectEdges(ca, cb, p)) continue;
                LNClipVertex* va = InsertOnEdge(pool.factory, ca, p);
                LNClipVertex* vb = va ? InsertOnEdge(pool.factory, cb, p) : nullptr;
                if (!vb) {
                    ok = false;
                    break;
                }
                va->neighbour = vb;
                vb->neighbour = va;
                ++crossings;
            }
        }
    }
    if (ok) {
        result = Trace(ra.first, ra.count + crossings, rb.first, false, rb.count + crossings, vertices, counts);
        if (result == 0) {
            // Without a switching crossing one outline may hold the other:
            // the intersection is then the inner polygon.
            if (VertexArrayInside(*pb, a.mVertices.data, na)) {
                WritePolygon(a.mVertices.data, na, vertices, counts);
                result = 1;
            } else if (VertexArrayInside(a, pb->mVertices.data, nb)) {
                WritePolygon(pb->mVertices.data, nb, vertices, counts);
                result = 1;
            }
        }
    }
    FreeRing(pool.factory, ra.first);
    FreeRing(pool.factory, rb.first);
    return result;
}

uint64_t LNPolygonClipper::ClipToLine(const JBPolygon2D& polygon, const JBPlane2D& line, JBStream& vertices,
                                      JBStream& counts) {
    const uint64_t n = polygon.mVertices.size;
    if (n < 3) return 0;
    Pool pool(n);
    Ring ra = BuildRing(pool.factory, polygon.mVertices.data, n);
    LNClipVertex* list = nullptr;
    uint64_t listCount = 0, positive = 0, onLine = 0, result = 0;
    bool ok = !ra.failed && ra.first;
    const float lineDir[2] = {line.mNorm.y, -line.mNorm.x};

    LNClipVertex* p = ra.first;
    for (uint64_t i = 0; ok && i < ra.count; ++i) {
        LNClipVertex* const corner = p->nextCorner;
        const float d = line.Dist(Pos(p));
        if (d > 0.0f) ++positive;
        else if (d == 0.0f) ++onLine;
        Vec x;
        if (IntersectEdgeLine(p, line, x)) {
            LNClipVertex* va = InsertOnEdge(pool.factory, p, x);
            LNClipVertex* vl = va ? InsertOnLine(pool.factory, list, x, lineDir) : nullptr;
            if (!vl) {
                ok = false;
                break;
            }
            va->neighbour = vl;
            vl->neighbour = va;
            ++listCount;
        }
        p = corner;
    }

    if (ok && positive > 0) {
        if (positive + onLine == ra.count) {
            // Wholly on the kept side (its ring may have fewer records than
            // the polygon has vertices): the polygon as it is.
            WritePolygon(polygon.mVertices.data, n, vertices, counts);
            result = 1;
        } else {
            result = Trace(ra.first, ra.count + listCount, list, true, listCount, vertices, counts);
        }
    }
    FreeRing(pool.factory, ra.first);
    FreeList(pool.factory, list);
    return result;
}
