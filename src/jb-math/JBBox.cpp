/*
 * Implements the axis-aligned box, the prism used to carry a box through a transform, and the box
 * with a status. A box is stored as two corners that most operations take as given; only Bless
 * puts them in order on request. To transform a box, it is turned into a corner with three edge
 * vectors, those are transformed, and the bounds of the result become the new box. The status
 * wrapper fills its box through the box's own Init overloads and then derives the status from it.
 */
#include "jb-math/JBBox.h"

#include <cmath>

// ---- JBBox ----------------------------------------------------------------

void JBBox::Init(const JBMetaVec3D<float>& point) {
    mMin = point;
    mMax = point;
}

void JBBox::Init(float left, float top, float right, float bottom, float back, float front) {
    mMin.Init(left, bottom, back);
    mMax.Init(right, top, front);
}

// On XZ the rect's y range becomes the z range and near/far the y range; on ZY the rect's x range
// becomes z and near/far becomes x. GetRect uses the same mapping in reverse, so both switches
// must change together.
void JBBox::Init(const JBMetaRect<float>& rect, uint32_t plane, float nearZ, float farZ) {
    switch (plane) {
        case JB_PLANE_XZ:
            mMin.Init(rect.xMin, nearZ, rect.yMin);
            mMax.Init(rect.xMax, farZ, rect.yMax);
            break;
        case JB_PLANE_ZY:
            mMin.Init(nearZ, rect.yMin, rect.xMin);
            mMax.Init(farZ, rect.yMax, rect.xMax);
            break;
        default:
            mMin.Init(rect.xMin, rect.yMin, nearZ);
            mMax.Init(rect.xMax, rect.yMax, farZ);
            break;
    }
}

// Each corner of the prism is mLoc plus some subset of the three edges. The lowest value on an
// axis is therefore mLoc plus all negative components, the highest mLoc plus all positive ones,
// and the eight corners need not be built.
void JBBox::Init(const JBPrism& prism) {
    mMin = prism.mLoc;
    mMax = prism.mLoc;
    const JBMetaVec3D<float>* edges[3] = {&prism.mXAxis, &prism.mYAxis, &prism.mZAxis};
    for (const JBMetaVec3D<float>* e : edges) {
        // For mLoc.x = 1 and edge x components -2, 3 and 0.5, the range becomes -1 to 4.5.
        if (e->x < 0.0f) mMin.x += e->x;
        else mMax.x += e->x;
        if (e->y < 0.0f) mMin.y += e->y;
        else mMax.y += e->y;
        if (e->z < 0.0f) mMin.z += e->z;
        else mMax.z += e->z;
    }
}

// The axes are independent: a box inverted only in y gets only its y values swapped.
void JBBox::Bless() {
    if (mMin.x > mMax.x) {
        float t = mMin.x;
        mMin.x = mMax.x;
        mMax.x = t;
    }
    if (mMin.y > mMax.y) {
        float t = mMin.y;
        mMin.y = mMax.y;
        mMax.y = t;
    }
    if (mMin.z > mMax.z) {
        float t = mMin.z;
        mMin.z = mMax.z;
        mMax.z = t;
    }
}

// Compares exactly, without tolerance; a box that is flat on one or two axes is not a point.
bool JBBox::IsPoint() const { return mMin.x == mMax.x && mMin.y == mMax.y && mMin.z == mMax.z; }

// Starting from the minimum and adding half the extent avoids summing two large coordinates of the
// same sign, which could overflow.
JBMetaVec3D<float> JBBox::GetCenter() const {
    return {mMin.x + (mMax.x - mMin.x) * 0.5f, mMin.y + (mMax.y - mMin.y) * 0.5f, mMin.z + (mMax.z - mMin.z) * 0.5f};
}

// The sign follows the stored order: one inverted axis makes the product negative, two make it
// positive again.
float JBBox::GetVolume() const { return (mMax.x - mMin.x) * (mMax.y - mMin.y) * (mMax.z - mMin.z); }

// A range of -5 to 3 on one axis contributes 5, since signs are dropped. NaN coordinates are
// passed over because the comparison is false for them.
float JBBox::GetMaxExtent() const {
    float v[6] = {mMin.x, mMin.y, mMin.z, mMax.x, mMax.y, mMax.z};
    float best = 0.0f;
    for (float f : v) {
        float a = fabsf(f);
        if (a > best) best = a;
    }
    return best;
}

JBMetaRect<float> JBBox::GetRect(uint32_t plane) const {
    JBMetaRect<float> r;
    switch (plane) {
        case JB_PLANE_XZ:
            r.xMin = mMin.x;
            r.xMax = mMax.x;
            r.yMin = mMin.z;
            r.yMax = mMax.z;
            break;
        case JB_PLANE_ZY:
            r.xMin = mMin.z;
            r.xMax = mMax.z;
            r.yMin = mMin.y;
            r.yMax = mMax.y;
            break;
        default:
            r.xMin = mMin.x;
            r.xMax = mMax.x;
            r.yMin = mMin.y;
            r.yMax = mMax.y;
            break;
    }
    return r;
}

// Both bounds are tested on each axis, so an inverted axis contains no point at all.
bool JBBox::Contains(const JBMetaVec3D<float>& p) const {
    return p.x >= mMin.x && p.x <= mMax.x && p.y >= mMin.y && p.y <= mMax.y && p.z >= mMin.z && p.z <= mMax.z;
}

// The axis perpendicular to the plane is ignored; ZY, for example, does not look at x.
bool JBBox::Contains(const JBMetaVec3D<float>& p, uint32_t plane) const {
    bool inX = p.x >= mMin.x && p.x <= mMax.x;
    bool inY = p.y >= mMin.y && p.y <= mMax.y;
    bool inZ = p.z >= mMin.z && p.z <= mMax.z;
    switch (plane) {
        case JB_PLANE_XZ: return inX && inZ;
        case JB_PLANE_ZY: return inY && inZ;
        default: return inX && inY;
    }
}

// Strict comparisons let touching boxes count: ranges 0..1 and 1..2 overlap. Separation on a
// single axis is enough to reject.
bool JBBox::Overlap(const JBBox& o) const {
    if (o.mMax.x < mMin.x || o.mMin.x > mMax.x) return false;
    if (o.mMax.y < mMin.y || o.mMin.y > mMax.y) return false;
    if (o.mMax.z < mMin.z || o.mMin.z > mMax.z) return false;
    return true;
}

void JBBox::Grow(const JBBox& o, bool first) {
    // With first set the old content is replaced, so a loop can gather bounds into a box that was
    // not initialised.
    if (first) {
        *this = o;
        return;
    }
    if (o.mMin.x < mMin.x) mMin.x = o.mMin.x;
    if (o.mMin.y < mMin.y) mMin.y = o.mMin.y;
    if (o.mMin.z < mMin.z) mMin.z = o.mMin.z;
    if (o.mMax.x > mMax.x) mMax.x = o.mMax.x;
    if (o.mMax.y > mMax.y) mMax.y = o.mMax.y;
    if (o.mMax.z > mMax.z) mMax.z = o.mMax.z;
}

void JBBox::Grow(const JBMetaVec3D<float>& p, bool first) {
    // The first point starts a zero-sized box. Later points rely on min <= max: then a value below
    // the minimum cannot also exceed the maximum, and one test per side suffices.
    if (first) {
        Init(p);
        return;
    }
    // The minimum is tested first; the maximum only when it did not move.
    if (p.x < mMin.x) mMin.x = p.x;
    else if (p.x > mMax.x) mMax.x = p.x;
    if (p.y < mMin.y) mMin.y = p.y;
    else if (p.y > mMax.y) mMax.y = p.y;
    if (p.z < mMin.z) mMin.z = p.z;
    else if (p.z > mMax.z) mMax.z = p.z;
}

void JBBox::Inflate(float d) { Inflate(d, d, d); }

// Negative distances shrink the box and may invert it: 0..2 with -2 becomes 2..0.
void JBBox::Inflate(float dx, float dy, float dz) {
    mMin.x -= dx;
    mMin.y -= dy;
    mMin.z -= dz;
    mMax.x += dx;
    mMax.y += dy;
    mMax.z += dz;
}

void JBBox::Offset(const JBMetaVec3D<float>& v) {
    mMin.Add(v);
    mMax.Add(v);
}

// Scaling is about the origin, so the box moves as well as changes size. A negative factor inverts
// the axis: 1..2 times -1 is stored as -1..-2, and Bless restores the order.
void JBBox::Scale(const JBMetaVec3D<float>& v) {
    mMin.x *= v.x;
    mMin.y *= v.y;
    mMin.z *= v.z;
    mMax.x *= v.x;
    mMax.y *= v.y;
    mMax.z *= v.z;
}

bool JBBox::IsMaxCorner(const JBMetaVec3D<float>& p) const { return p.x == mMax.x && p.y == mMax.y && p.z == mMax.z; }

// Narrows the interval [lo, hi] of ray parameters axis by axis: lo is the latest entry into a
// slab, hi the earliest exit. The ray hits if the interval is still not empty after three axes. On
// a miss t is left untouched.
bool JBBox::IntersectRay(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& dir, float& t) const {
    const float kFar = 3.4028235e38f;
    // Starting at 0 excludes anything behind the origin and makes an origin inside the box report
    // 0.
    float lo = 0.0f, hi = kFar;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    const float mn[3] = {mMin.x, mMin.y, mMin.z};
    const float mx[3] = {mMax.x, mMax.y, mMax.z};
    for (int a = 0; a < 3; ++a) {
        // Smaller components are kept out of the division, where they would give huge or infinite
        // distances.
        if (fabsf(d[a]) >= 1e-5f) {
            float t0 = (mn[a] - o[a]) / d[a];
            float t1 = (mx[a] - o[a]) / d[a];
            // A ray running in the negative direction meets the maximum plane first. For origin 5,
            // direction -1 and slab 0..2, t0 = 5 and t1 = 3 are swapped into the interval 3..5.
            if (t0 > t1) {
                float s = t0;
                t0 = t1;
                t1 = s;
            }
            if (t1 < 0.0f || t0 > kFar) return false;
            if (t0 > lo) lo = t0;
            if (t1 < hi) hi = t1;
            // The ray leaves one slab before it enters another, so it passes the box by.
            if (lo > hi) return false;
        } else {
            // Nearly parallel to the slab: no interval, but a ray drifting away
            // from it, or lying outside it, misses.
            if (d[a] > 0.0f && o[a] > mx[a]) return false;
            if (d[a] < 0.0f && o[a] < mn[a]) return false;
            if (d[a] == 0.0f && (o[a] < mn[a] || o[a] > mx[a])) return false;
        }
    }
    t = lo;
    return true;
}

// The result bounds the transformed box, not its original content, so repeated rotations enlarge
// it: a unit square turned by 45 degrees twice grows to width 1.41 and then 2.
void JBBox::Transform(const JBMetaAffine3D<float>& a) {
    JBPrism prism;
    prism.Init(*this);
    prism.Transform(a);
    Init(prism);
}

void JBBox::Transform(const JBMatrix4x4& m) {
    JBPrism prism;
    prism.Init(*this);
    prism.Transform(m);
    Init(prism);
}

// ---- JBPrism --------------------------------------------------------------

void JBPrism::Init(const JBBox& box) {
    // The edges are signed extents, so an inverted axis yields a negative edge. Converting back
    // orders it: min 3 and max 1 give corner 3 and edge -2, hence bounds 1..3.
    mLoc = box.mMin;
    mXAxis.Init(box.mMax.x - box.mMin.x, 0.0f, 0.0f);
    mYAxis.Init(0.0f, box.mMax.y - box.mMin.y, 0.0f);
    mZAxis.Init(0.0f, 0.0f, box.mMax.z - box.mMin.z);
}

// The corner is a position and takes the full transform. The edges are differences between
// corners, in which a translation cancels out, so they go through the vector form.
void JBPrism::Transform(const JBMetaAffine3D<float>& a) {
    a.Transform(mLoc);
    a.TransformVec(mXAxis);
    a.TransformVec(mYAxis);
    a.TransformVec(mZAxis);
}

namespace {
// Applies the upper 3x3 part, with m[0], m[1] and m[2] holding the image of the x axis. The
// results go to temporaries because v is both input and output, and each sum needs all three old
// components.
void LinearPart(const JBMatrix4x4& m, JBMetaVec3D<float>& v) {
    float nx = m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z;
    float ny = m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z;
    float nz = m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z;
    v.Init(nx, ny, nz);
}
}  // namespace

void JBPrism::Transform(const JBMatrix4x4& m) {
    LinearPart(m, mLoc);
    // Elements 12 to 14 are the translation and are added to the corner alone. Elements 3, 7, 11
    // and 15 are not read.
    mLoc.x += m.m[12];
    mLoc.y += m.m[13];
    mLoc.z += m.m[14];
    LinearPart(m, mXAxis);
    LinearPart(m, mYAxis);
    LinearPart(m, mZAxis);
}

// ---- JBBounds -------------------------------------------------------------

JBBounds::JBBounds() : JBBounds((uint32_t)BOUNDS_EMPTY) {}

JBBounds::JBBounds(const JBMetaRect<float>& rect) { Init(rect); }

// The status is taken as given and not derived from the box, so a value such as BOUNDS_GLOBAL
// stays until the next Init or UpdateStatus.
JBBounds::JBBounds(uint32_t status) {
    mBox.mMin.Init(0.0f, 0.0f, 0.0f);
    mBox.mMax.Init(0.0f, 0.0f, 0.0f);
    mStatus = status;
}

// The box is flat in z, so the status depends on the rect: zero width and height give
// BOUNDS_EMPTY, while a rect with only a width is BOUNDS_OK.
void JBBounds::Init(const JBMetaRect<float>& rect) {
    mBox.Init(rect, JB_PLANE_XY, 0.0f, 0.0f);
    UpdateStatus();
}

void JBBounds::Init(const JBBox& box) {
    mBox = box;
    UpdateStatus();
}

void JBBounds::Init(float left, float top, float right, float bottom, float back, float front) {
    mBox.Init(left, top, right, bottom, back, front);
    UpdateStatus();
}

// Overwrites whatever status was set before, including BOUNDS_GLOBAL. Code that changes mBox
// directly must call this to bring the status up to date.
bool JBBounds::UpdateStatus() {
    bool point = mBox.IsPoint();
    mStatus = point ? BOUNDS_EMPTY : BOUNDS_OK;
    return point;
}
