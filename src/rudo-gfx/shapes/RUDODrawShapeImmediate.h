// RUDODrawShapeImmediate: the shape drawer that writes at once into the
// vertex cache of the current context's graphics manager. Each vertex is
// (x, y, z, 1) and the packed final colour: the predefined format XYZWC,
// which the caller binds first (RUDODraw::Bind does). Lines, points and
// triangles batch in the cache; a primitive the cache refuses (no vertex
// format bound) writes nothing. Points lie at depth 0 whatever their z.
#pragma once

#include "rudo-gfx/shapes/RUDOAbstractDrawShape.h"

class RUDODrawShapeImmediate : public virtual RUDOAbstractDrawShape {
public:
    using RUDOAbstractDrawShape::DrawLine;

    void DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) override;
    void DrawPoint(float x, float y, float z) override;
    void DrawTriangle(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c) override;
    void SetPenColor(uint32_t color) override;
    void SetPenWidth(float width) override;
};
