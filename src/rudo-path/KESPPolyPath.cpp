// Polygon paths: the shapes, the point test, cleaning, copies and the
// world-space hand-offs to the clipper and the partition.
#include "rudo-path/KESPPolyPath.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

#include "jb-math/JBFloat.h"
#include "rudo-path/KESPPartition.h"

namespace {

// Holds polygon vertices in model space, builds and tidies them there, and carries them to and
// from world space. The builders size the vertex array first and fill nothing when that fails.
// Both hand-off directions run the pending node update before using the matrices; points go out
// through local-to-world and return through world-to-local with z set to 0. IsInside relies on the
// counter-clockwise order of the built shapes, which CopyFrom can reverse.
JBMetaVec3D<float> PolyVec(float x, float y, float z) {
    JBMetaVec3D<float> v;
    v.Init(x, y, z);
    return v;
}

// Truncated toward zero, saturated to the 32-bit range.
ClipperLib::cInt PolyClipperCoord(float v) {
    // Double holds the upper limit 2147483647 exactly, which float cannot. A NaN fails the first
    // comparison and becomes 0. An input of 123.9 gives 123, and -123.9 gives -123.
    const double t = std::trunc(double(v));
    if (!(t > -2147483648.0)) return t != t ? 0 : -2147483647 - 1;
    if (t > 2147483647.0) return 2147483647;
    return ClipperLib::cInt(int32_t(t));
}

}  // namespace

bool KESPPolyPath::ReserveAtOrigin(uint32_t count) {
    // The old count has to be read before the resize: growing from 3 to 5 puts vertices 3 and 4 at
    // the origin.
    const uint32_t old = GetVertCount();
    if (!Reserve(count)) return false;
    JBMetaVec3D<float> zero;
    zero.Init(0, 0, 0);
    for (uint32_t i = old; i < count; ++i) SetVert(i, zero);
    return true;
}

void KESPPolyPath::InitEllipse(float x, float y, float rx, float ry, uint32_t steps) {
    if (!Reserve(steps)) return;
    const float step = 6.2831855f / float(steps);
    // Starting at pi makes the leftmost point the first vertex; with positive radii, four steps
    // give left, bottom, right, top.
    float angle = 3.1415927f;
    for (uint32_t i = 0; i < steps; ++i) {
        mVerts[i] = PolyVec(x + std::cos(angle) * rx, y + std::sin(angle) * ry, 0);
        angle += step;
    }
}

void KESPPolyPath::InitRect(float x0, float y0, float x1, float y1, uint32_t steps) {
    const float xmin = std::min(x0, x1), xmax = std::max(x0, x1), ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    if (steps < 2) {
        if (!Reserve(4)) return;
        mVerts[0] = PolyVec(xmin, ymin, 0);
        mVerts[1] = PolyVec(xmax, ymin, 0);
        mVerts[2] = PolyVec(xmax, ymax, 0);
        mVerts[3] = PolyVec(xmin, ymax, 0);
        return;
    }
    if (steps > 0x3FFFFFFFu || !Reserve(4 * steps)) return;
    auto lerp = [](float a, float b, float t) { return (1 - t) * a + t * b; };
    // t stops short of 1, so a side leaves its end corner to the next side and no corner is
    // doubled: two steps from x = 0 to 4 give 0 and 2, and 4 begins the right side.
    for (uint32_t k = 0; k < steps; ++k) {
        const float t = float(k) / float(steps);
        mVerts[k] = PolyVec(lerp(xmin, xmax, t), ymin, 0);
        mVerts[steps + k] = PolyVec(xmax, lerp(ymin, ymax, t), 0);
        mVerts[2 * steps + k] = PolyVec(lerp(xmax, xmin, t), ymax, 0);
        mVerts[3 * steps + k] = PolyVec(xmin, lerp(ymax, ymin, t), 0);
    }
}

// Tests p, in model space, against the line through each edge, which suits a convex path. The
// tolerance is a cross product, not a distance: below the edge (0,0)-(10,0), a point 0.05 away
// gives -0.5 and passes, one 0.2 away gives -2 and fails.
bool KESPPolyPath::IsInside(const JBMetaVec3D<float>& p) const {
    const uint64_t n = mVerts.Size();
    for (uint64_t i = 0; i < n; ++i) {
        const JBMetaVec3D<float>& a = mVerts[i];
        const JBMetaVec3D<float>& b = mVerts[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y, dx = p.x - a.x, dy = p.y - a.y;
        const float c = ex * dy - ey * dx;
        // The cross product truncated toward zero is negative exactly when
        // c <= -1 (and no conversion can overflow).
        if (c <= -1.0f) return false;
    }
    return true;
}

void KESPPolyPath::Offset(const JBMetaVec3D<float>& d) {
    for (uint64_t i = 0; i < mVerts.Size(); ++i) {
        mVerts[i].x += d.x;
        mVerts[i].y += d.y;
        mVerts[i].z += d.z;
    }
}

void KESPPolyPath::Clean(float r) {
    if (mVerts.Size() == 0) return;
    std::vector<JBMetaVec3D<float>> v(mVerts.Data(), mVerts.Data() + mVerts.Size());
    const float r2 = r * r;
    auto dist2 = [](const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // One pass is not enough, because dropping the last vertex exposes the one before it to the
    // first. With r = 1 and x values 0, 10, 0.9, -0.9, the first pass drops -0.9, the second 0.9,
    // and the third finds nothing.
    for (;;) {
        std::vector<JBMetaVec3D<float>> out{v[0]};
        size_t removed = 0;
        JBMetaVec3D<float> reference = v[0];
        for (size_t i = 1; i < v.size(); ++i) {
            // Distance is measured from the last kept vertex, so a run of tiny steps still yields
            // a vertex once it is r away.
            if (dist2(v[i], reference) >= r2) {
                if (i + 1 == v.size() && dist2(v[i], v[0]) < r2) {
                    ++removed;
                    break;
                }
                out.push_back(v[i]);
                reference = v[i];
            } else {
                ++removed;
            }
        }
        v.swap(out);
        if (removed == 0 || v.size() < 2) break;
    }
    if (!Reserve(uint32_t(v.size()))) return;
    for (size_t i = 0; i < v.size(); ++i) mVerts[i] = v[i];
}

// The vertices are copied but not the node's transform. Reversing flips the winding: of four
// vertices, number 0 lands in slot 3.
void KESPPolyPath::CopyFrom(const KESPPolyPath& source, bool reversed) {
    const uint32_t n = source.GetVertCount();
    if (!Reserve(n)) return;
    for (uint32_t i = 0; i < n; ++i) mVerts[reversed ? n - 1 - i : i] = source.mVerts[i];
}

uint32_t KESPPolyPath::ToClipperPath(float scale, std::vector<ClipperLib::IntPoint>& out) {
    ProcessUpdate();
    out.clear();
    for (uint64_t i = 0; i < mVerts.Size(); ++i) {
        JBMetaVec3D<float> w = mVerts[i];
        GetLocalToWorldMtx().Transform(w);
        out.emplace_back(PolyClipperCoord(w.x * scale), PolyClipperCoord(w.y * scale));
    }
    return GetVertCount();
}

uint32_t KESPPolyPath::FromClipperPath(float scale, const std::vector<ClipperLib::IntPoint>& in) {
    ProcessUpdate();
    if (!Reserve(uint32_t(in.size()))) return 0;
    for (size_t i = 0; i < in.size(); ++i) {
        JBMetaVec3D<float> p = PolyVec(float(in[i].X) / scale, float(in[i].Y) / scale, 0);
        GetWorldToLocalMtx().Transform(p);
        // The inverse of a tilted node can give the point a z, while vertices belong in the model
        // plane.
        p.z = 0;
        mVerts[i] = p;
    }
    return uint32_t(in.size());
}

uint32_t KESPPolyPath::ToPartitionPoly(KESPPartitionPoly& out) {
    ProcessUpdate();
    out.Reset(GetVertCount());
    for (uint64_t i = 0; i < mVerts.Size(); ++i) {
        JBMetaVec3D<float> w = mVerts[i];
        GetLocalToWorldMtx().Transform(w);
        out.points[i] = KESPPartitionPoint{double(w.x), double(w.y)};
    }
    // The orientation comes from the world points, so the loop has to fill them first.
    if (out.Orientation() == -1) out.hole = true;
    return GetVertCount();
}

uint32_t KESPPolyPath::FromPartitionPoly(const KESPPartitionPoly& in) {
    ProcessUpdate();
    if (!Reserve(uint32_t(in.points.size()))) return 0;
    for (size_t i = 0; i < in.points.size(); ++i) {
        JBMetaVec3D<float> p = PolyVec(float(in.points[i].x), float(in.points[i].y), 0);
        GetWorldToLocalMtx().Transform(p);
        p.z = 0;
        mVerts[i] = p;
    }
    return uint32_t(in.points.size());
}

bool KESPPolyPath::FindNonFiniteVert(uint32_t& index) const {
    for (uint32_t v = 0; v < GetVertCount(); ++v) {
        const JBMetaVec3D<float>& at = mVerts[v];
        if (std::isfinite(at.x) && std::isfinite(at.y)) continue;
        index = v;
        return true;
    }
    return false;
}

std::vector<JBMetaVec3D<float>> KESPPolyPath::GetVerts(bool world) {
    std::vector<JBMetaVec3D<float>> out;
    out.reserve(GetVertCount());
    for (uint32_t i = 0; i < GetVertCount(); ++i) {
        JBMetaVec3D<float> v = mVerts[i];
        if (world) GetLocalToWorldMtx().Transform(v);
        out.push_back(v);
    }
    return out;
}
