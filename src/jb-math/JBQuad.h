// Four 2D corners that follow each other around a (convex) quad.
#pragma once

#include <cstddef>

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec2D.h"

struct JBQuad {
    JBMetaVec2D<float> mV[4];

    // Corners (xMin, yMax), (xMax, yMax), (xMax, yMin), (xMin, yMin).
    void Init(const JBMetaRect<float>& rect);
    void Init(float xMin, float yMin, float xMax, float yMax);

    JBMetaRect<float> GetBounds() const;
    // Each corner by the 2D part of a 3x4 affine.
    void Transform(const JBMetaAffine3D<float>& a);

    // Point in a convex quad of either winding.
    bool Contains(float x, float y) const;
    // Points of the overlap of a and b (inside corners, then edge crossings),
    // at most max of them. Returns the count.
    static size_t Intersect(const JBQuad& a, const JBQuad& b, JBMetaVec2D<float>* out, size_t max);
    // The rect around the overlap points; false (out untouched) when there are none.
    static bool GetIntersectRect(const JBQuad& a, const JBQuad& b, JBMetaRect<float>& out);
    // Separating-axis test on the x and y axes and the edges of both quads
    // (convex quads of either winding; touching counts as overlapping).
    static bool Overlap(const JBQuad& a, const JBQuad& b);
};
