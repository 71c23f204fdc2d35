// RUDOAbstractDrawShape: the engine's shape drawer. Lines, rays, rectangles,
// rounded rectangles, circles, ellipses, elliptic arcs, boxes, quads and
// polygons become three kinds of primitive (line segment, point, triangle)
// and two pen settings (colour, width), emitted through the five virtual
// operations below. What happens to them is the implementation's business:
// RUDODrawShapeImmediate writes them at once into the current context's
// vertex cache, RUDODrawShapeRetained (rudo-render) records them for a
// later replay.
//
// Debug drawing draws on the immediate-drawing singleton:
//
//     RUDODraw* draw = RUDODraw::Get();
//     if (draw && draw->Bind()) {
//         draw->SetPenColor(JBColor::PackRGBA(1.0f, 0.0f, 0.0f, 1.0f));
//         draw->DrawRectOutline(x0, y0, x1, y1);
//         draw->DrawCircleOutline(x, y, r, 32);
//     }
//
// Coordinates are floats in the model space of the bound transform; every
// 2D operation emits z = 0. Arc angles are degrees. Step counts above
// MAX_STEPS are drawn with MAX_STEPS steps, so a wild count from a script
// costs a bounded amount of work.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"

struct JBBox;
struct JBQuad;
class JBPolygon2D;

class RUDOAbstractDrawShape {
public:
    enum : uint32_t { MAX_STEPS = 65536 };

    virtual void DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) = 0;
    virtual void DrawPoint(float x, float y, float z) = 0;
    virtual void DrawTriangle(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                              const JBMetaVec3D<float>& c) = 0;
    // Packed RGBA, red in the lowest byte (JBColor::PackRGBA).
    virtual void SetPenColor(uint32_t color) = 0;
    virtual void SetPenWidth(float width) = 0;
    virtual ~RUDOAbstractDrawShape() = default;

    void DrawLine(float x0, float y0, float x1, float y1) { DrawLine(x0, y0, 0.0f, x1, y1, 0.0f); }
    void DrawLine(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b) { DrawLine(a.x, a.y, a.z, b.x, b.y, b.z); }
    // From (x, y) to (x, y) + (dx, dy) * length.
    void DrawRay(float x, float y, float dx, float dy, float length);

    void DrawRectOutline(float x0, float y0, float x1, float y1);
    void DrawRectOutline(const JBMetaRect<float>& rect) { DrawRectOutline(rect.xMin, rect.yMin, rect.xMax, rect.yMax); }
    // Two triangles; the corners are not sorted, so x0 > x1 winds them the other way.
    void DrawRectFill(float x0, float y0, float x1, float y1);
    // Corners sorted; radii clamped to the half extents; steps / 4 steps per corner.
    void DrawRoundedRectFill(float x0, float y0, float x1, float y1, float xRad, float yRad, uint32_t steps);
    // A band of strokeWidth centred strokeOffset outside the rounded outline.
    void DrawRoundedRectStroke(float x0, float y0, float x1, float y1, float xRad, float yRad, uint32_t steps,
                               float strokeWidth, float strokeOffset);

    // The ellipse family walks from the angle pi (the point (x - xRad, y)).
    void DrawCircleOutline(float x, float y, float radius, uint32_t steps) {
        DrawEllipseOutline(x, y, radius, radius, steps);
    }
    void DrawEllipseOutline(float x, float y, float xRad, float yRad, uint32_t steps);
    void DrawEllipseFill(float x, float y, float xRad, float yRad, uint32_t steps);
    void DrawEllipseSpokes(float x, float y, float xRad, float yRad, uint32_t steps);
    void DrawEllipseArcFill(float x, float y, float xRad, float yRad, float startAngle, float endAngle, uint32_t steps);
    void DrawEllipseArcStroke(float x, float y, float xRad, float yRad, float startAngle, float endAngle,
                              uint32_t steps, float strokeWidth, float strokeOffset);

    // Boxes read as minimum corner then maximum corner, not sorted.
    void DrawBoxOutline(const JBBox& box);
    void DrawBoxDiagonals(const JBBox& box);
    void DrawBoxAxis(const JBBox& box);
    void DrawQuadOutline(const JBQuad& quad);
    void DrawPolyOutline(const JBPolygon2D& polygon);
};
