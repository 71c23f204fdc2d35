/*
 * Builds, moves and compares quads kept as four corners in walking order, so corner i and corner
 * (i + 1) & 3 always bound one edge. The point test is the base of Intersect, which gathers the
 * points that GetIntersectRect then wraps in a rect. Overlap takes its own path: it compares
 * bounds first and then projects corners on edge normals, so it collects no points. Corners stored
 * out of walking order would break these edge walks.
 */
#include "jb-math/JBQuad.h"

void JBQuad::Init(const JBMetaRect<float>& r) { Init(r.xMin, r.yMin, r.xMax, r.yMax); }

void JBQuad::Init(float xMin, float yMin, float xMax, float yMax) {
    mV[0].Init(xMin, yMax);
    mV[1].Init(xMax, yMax);
    mV[2].Init(xMax, yMin);
    mV[3].Init(xMin, yMin);
}

JBMetaRect<float> JBQuad::GetBounds() const {
    JBMetaRect<float> r;
    r.Init(mV[0]);
    r.Grow(mV[1]);
    r.Grow(mV[2]);
    r.Grow(mV[3]);
    return r;
}

void JBQuad::Transform(const JBMetaAffine3D<float>& a) {
    for (JBMetaVec2D<float>& v : mV) a.Transform(v);
}

bool JBQuad::Contains(float x, float y) const {
    unsigned bits = 0;
    for (int i = 0; i < 4; ++i) {
        const JBMetaVec2D<float>& c0 = mV[i];
        const JBMetaVec2D<float>& c1 = mV[(i + 1) & 3];
        // The sign tells on which side of edge i the point lies. For the rect 0..1 and the point
        // (0.5, 0.5), edge 0 gives -0.5 * 0.5 - 0.5 * 0.5 = -0.5.
        float cross = (c0.x - x) * (c1.y - y) - (c0.y - y) * (c1.x - x);
        if (cross > 0.0f) bits |= 1u << i;
    }
    // One winding sets all four bits for an inside point and the other sets none. A cross of
    // exactly 0 leaves its bit clear, so with the corner order from Init a point on the border
    // counts as inside.
    return bits == 0xf || bits == 0;
}

size_t JBQuad::Intersect(const JBQuad& a, const JBQuad& b, JBMetaVec2D<float>* out, size_t max) {
    size_t n = 0;
    // The later checks against max come after a store, so a max of 0 has to leave before the first
    // one.
    if (max == 0) return 0;
    for (int i = 0; i < 4; ++i) {
        if (b.Contains(a.mV[i].x, a.mV[i].y)) {
            out[n++] = a.mV[i];
            if (n == max) return n;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (a.Contains(b.mV[i].x, b.mV[i].y)) {
            out[n++] = b.mV[i];
            if (n == max) return n;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const JBMetaVec2D<float>& a0 = a.mV[i];
        const JBMetaVec2D<float>& a1 = a.mV[(i + 1) & 3];
        float ax = a1.x - a0.x, ay = a1.y - a0.y;
        for (int j = 0; j < 4; ++j) {
            const JBMetaVec2D<float>& b0 = b.mV[j];
            const JBMetaVec2D<float>& b1 = b.mV[(j + 1) & 3];
            float bx = b1.x - b0.x, by = b1.y - b0.y;
            // The cross product of the two edge directions. It is 0 for parallel or zero-length
            // edges, which have no single crossing and would divide by zero below.
            float d = bx * ay - by * ax;
            if (d == 0.0f) continue;
            // Solve a0 + t*A = b0 + u*B.
            float ox = b0.x - a0.x, oy = b0.y - a0.y;
            // For a0 = (0, 0), A = (2, 0), b0 = (1, -1), B = (0, 2): d = -4, t = -2 / -4 = 0.5 and
            // u = -2 / -4 = 0.5, so the crossing is (1, 0).
            float t = (bx * oy - by * ox) / d;
            float u = (ax * oy - ay * ox) / d;
            // Both ends are included, so a crossing at a corner is stored even if a loop above
            // already stored that point. Repeats count towards max.
            if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) continue;
            out[n].Init(a0.x + t * ax, a0.y + t * ay);
            if (++n == max) return n;
        }
    }
    return n;
}

bool JBQuad::GetIntersectRect(const JBQuad& a, const JBQuad& b, JBMetaRect<float>& out) {
    JBMetaVec2D<float> pts[8];
    size_t n = Intersect(a, b, pts, 8);
    if (n == 0) return false;
    out.Init(pts[0]);
    for (size_t i = 1; i < n; ++i) out.Grow(pts[i]);
    return true;
}

namespace {

// True when some edge of p is an axis on which p's and q's corner intervals
// are disjoint. Touching intervals do not separate.
bool HasSeparatingEdge(const JBQuad& p, const JBQuad& q) {
    for (int i = 0; i < 4; ++i) {
        const JBMetaVec2D<float>& e0 = p.mV[i];
        const JBMetaVec2D<float>& e1 = p.mV[(i + 1) & 3];
        // The edge turned by 90 degrees. Its length doesn't matter, as projections are only
        // compared with others on the same axis.
        float nx = e1.y - e0.y, ny = -(e1.x - e0.x);
        float pMin = 0.0f, pMax = 0.0f;
        float qMin = 0.0f, qMax = 0.0f;
        for (int k = 0; k < 4; ++k) {
            float dp = (p.mV[k].x - e0.x) * nx + (p.mV[k].y - e0.y) * ny;
            float dq = (q.mV[k].x - e0.x) * nx + (q.mV[k].y - e0.y) * ny;
            if (k == 0 || dp < pMin) pMin = dp;
            if (k == 0 || dp > pMax) pMax = dp;
            if (k == 0 || dq < qMin) qMin = dq;
            if (k == 0 || dq > qMax) qMax = dq;
        }
        if (qMax < pMin || qMin > pMax) return true;
    }
    return false;
}

}  // namespace

bool JBQuad::Overlap(const JBQuad& a, const JBQuad& b) {
    // The x and y axes first: cheap, and they still separate quads that have
    // collapsed to a point or a segment, whose edges give no usable axis.
    if (!a.GetBounds().Overlap(b.GetBounds())) return false;
    // Both calls are needed: the only separating axis may belong to an edge of the other quad.
    return !HasSeparatingEdge(a, b) && !HasSeparatingEdge(b, a);
}
