// Axis-aligned 3D box (JBBox), the box with a status (JBBounds) and the prism
// (a box carried through a linear transform).
//
// Sections: plane selectors; JBBox; JBPrism; JBBounds.
#pragma once

#include <cstdint>

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"

// Picks the two axes of a projection. Any other value acts as XY.
enum JBPlaneSelector : uint32_t {
    JB_PLANE_XY = 0,
    JB_PLANE_XZ = 1,
    JB_PLANE_ZY = 2,
};

struct JBPrism;

struct JBBox {
    JBMetaVec3D<float> mMin;
    JBMetaVec3D<float> mMax;

    void Init(const JBMetaVec3D<float>& point);
    // From (left, top, right, bottom, back, front) = (xMin, yMax, xMax, yMin,
    // zMin, zMax), stored without ordering.
    void Init(float left, float top, float right, float bottom, float back, float front);
    // The rect on the selected plane, with (nearZ, farZ) on the third axis.
    void Init(const JBMetaRect<float>& rect, uint32_t plane = JB_PLANE_XY, float nearZ = 0.0f, float farZ = 0.0f);
    void Init(const JBBox& box) { *this = box; }
    // The bounds of a prism.
    void Init(const JBPrism& prism);

    // Swaps min and max on every axis where min > max.
    void Bless();
    bool IsPoint() const;
    JBMetaVec3D<float> GetCenter() const;
    float GetVolume() const;
    // The largest absolute coordinate: half-size of an origin-centred cube holding the box.
    float GetMaxExtent() const;
    JBMetaRect<float> GetRect(uint32_t plane = JB_PLANE_XY) const;

    // Inclusive tests.
    bool Contains(const JBMetaVec3D<float>& p) const;
    bool Contains(const JBMetaVec3D<float>& p, uint32_t plane) const;
    // True unless one box lies strictly beyond the other on some axis.
    bool Overlap(const JBBox& other) const;

    void Grow(const JBBox& other, bool first = false);
    void Grow(const JBMetaVec3D<float>& p, bool first = false);
    void Inflate(float d);
    void Inflate(float dx, float dy, float dz);
    // min -= pad, max += pad per axis (the same as the three-distance Inflate).
    void Pad(float x, float y, float z) { Inflate(x, y, z); }
    void Offset(const JBMetaVec3D<float>& v);
    // Component-wise; not re-ordered afterwards.
    void Scale(const JBMetaVec3D<float>& v);
    bool IsMaxCorner(const JBMetaVec3D<float>& p) const;

    // Slab test of a ray from origin along dir. On a hit t is the distance
    // (in units of dir) at which the ray enters, 0 when the origin is inside.
    bool IntersectRay(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& dir, float& t) const;

    // Exact axis-aligned bounds of the eight transformed corners.
    void Transform(const JBMetaAffine3D<float>& a);
    // The same with the 3x4 part of a 4x4 (no perspective divide).
    void Transform(const JBMatrix4x4& m);
};

struct JBPrism {
    JBMetaVec3D<float> mLoc;
    JBMetaVec3D<float> mXAxis;
    JBMetaVec3D<float> mYAxis;
    JBMetaVec3D<float> mZAxis;

    void Init(const JBBox& box);
    void Transform(const JBMetaAffine3D<float>& a);
    void Transform(const JBMatrix4x4& m);
};

struct JBBounds {
    enum : uint32_t {
        BOUNDS_EMPTY = 0,
        BOUNDS_GLOBAL = 1,
        BOUNDS_OK = 2,
    };

    JBBox mBox;
    uint32_t mStatus;

    JBBounds();
    // The XY box of the rect, z range 0..0.
    explicit JBBounds(const JBMetaRect<float>& rect);
    // min = max = origin with the given status.
    explicit JBBounds(uint32_t status);

    void Init(const JBMetaRect<float>& rect);
    void Init(const JBBox& box);
    void Init(float left, float top, float right, float bottom, float back, float front);

    // Status 0 when the box is a single point, else 2. Returns whether it is a point.
    bool UpdateStatus();
};
