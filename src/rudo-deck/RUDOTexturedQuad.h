// RUDOTexturedQuad: four model-space corners and four texture coordinates,
// the shape most decks emit. A value type with no defaults: every user fills
// both quads before drawing. From a rectangle (x0, y0, x1, y1) the corners
// are (x0, y1), (x1, y1), (x1, y0), (x0, y0); drawn as the triangles
// (0, 3, 2) and (0, 2, 1) through the vertex cache's quad writer, which
// applies the vertex and UV transforms the caller enabled.
#pragma once

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBQuad.h"

struct RUDOTexturedQuad {
    JBQuad mCorners;
    JBQuad mUVs;

    // The graphics manager's pending vertex format becomes "XYZWUVC".
    static void BindVertexFormat();

    void SetVerts(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1, const JBMetaVec2D<float>& p2,
                  const JBMetaVec2D<float>& p3);
    void SetVerts(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
    void SetVerts(const JBQuad& quad) { mCorners = quad; }
    void SetUVs(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1, const JBMetaVec2D<float>& p2,
                const JBMetaVec2D<float>& p3);
    // From the rectangle (x0, y0, x1, y1), in the fixed corner order.
    void SetUVs(float x0, float y0, float x1, float y1) { mUVs.Init(x0, y0, x1, y1); }
    void SetUVs(const JBQuad& quad) { mUVs = quad; }

    // Each corner (x, y) by the XY part of the affine.
    void Transform(const JBMetaAffine3D<float>& m) { mCorners.Transform(m); }
    void TransformUVs(const JBMetaAffine3D<float>& m) { mUVs.Transform(m); }

    // Positions (x, y, 0, 1) and the UV corners into the current context's vertex cache.
    void Draw() const;
    // Positions (xScale*x + xOff, yScale*y + yOff, zOff, 1), UVs (uScale*u + uOff, vScale*v + vOff).
    void Draw(float xOff, float yOff, float zOff, float xScale, float yScale, float uOff, float vOff, float uScale,
              float vScale) const;
};
