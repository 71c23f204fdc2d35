// The shape operations, all emitted through the five primitives. The
// ellipse family works in single precision from the angle pi; arcs convert
// degrees in double precision and round to float, so that recorded and
// immediate drawings of one shape produce the same vertices.
#include "rudo-gfx/shapes/RUDOAbstractDrawShape.h"

#include <algorithm>
#include <cmath>

#include "jb-geometry/JBPolygon2D.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBFloat.h"
#include "jb-math/JBQuad.h"

namespace {

constexpr float kDsPi = 3.1415927f;
constexpr float kDsTwoPi = 6.2831855f;
constexpr double kDsDegToRad = 3.141592653589793 / 180.0;

// Zero passes through unchanged, so the callers that divide by the result test for it first.
uint32_t DsClampSteps(uint32_t steps) {
    return std::min<uint32_t>(steps, RUDOAbstractDrawShape::MAX_STEPS);
}

// Angle 0 lies on +x and pi/2 on +y, so growing angles turn from +x towards +y; pi gives (x -
// xRad, y).
JBMetaVec3D<float> DsRim(float x, float y, float xRad, float yRad, float a) {
    return JBMetaVec3D<float>{x + JBFloat::Cos(a) * xRad, y + JBFloat::Sin(a) * yRad, 0.0f};
}

// Start angle and per-step angle of an arc given in degrees.
void DsArcAngles(float startAngle, float endAngle, uint32_t steps, float& start, float& step) {
    // steps must not be zero here. 90 to 0 degrees in 4 steps gives start 1.5708 and step -0.3927:
    // an end below the start makes the walk run backwards.
    start = static_cast<float>(static_cast<double>(startAngle) * kDsDegToRad);
    const float span = static_cast<float>(static_cast<double>(endAngle - startAngle) * kDsDegToRad);
    step = span / static_cast<float>(steps);
}

float DsHalf(float v) { return static_cast<float>(static_cast<double>(v) * 0.5); }

}  // namespace

void RUDOAbstractDrawShape::DrawRay(float x, float y, float dx, float dy, float length) {
    DrawLine(x, y, x + dx * length, y + dy * length);
}

void RUDOAbstractDrawShape::DrawRectOutline(float x0, float y0, float x1, float y1) {
    DrawLine(x0, y0, x1, y0);
    DrawLine(x1, y0, x1, y1);
    DrawLine(x1, y1, x0, y1);
    DrawLine(x0, y1, x0, y0);
}

void RUDOAbstractDrawShape::DrawRectFill(float x0, float y0, float x1, float y1) {
    // a and b end the shared diagonal. With x0 < x1 and y0 < y1 both triangles run clockwise when
    // y points up; swapping one pair of coordinates reverses both together.
    const JBMetaVec3D<float> a{x0, y1, 0.0f}, b{x1, y0, 0.0f}, c{x0, y0, 0.0f}, d{x1, y1, 0.0f};
    DrawTriangle(a, b, c);
    DrawTriangle(a, d, b);
}

namespace {

// Walks `steps` steps of `step` from the angle a along the rim, handing each
// pair of consecutive rim points to `each`.
template <class Each>
void DsWalkRim(float x, float y, float xRad, float yRad, float a, float step, uint32_t steps, Each each) {
    // Yields `steps` pairs from steps + 1 rim points. Each q is reused as the next p, so
    // neighbouring segments or triangles meet at bit-equal vertices and leave no gap. Zero steps
    // calls nothing.
    JBMetaVec3D<float> p = DsRim(x, y, xRad, yRad, a);
    for (uint32_t i = 0; i < steps; ++i) {
        a += step;
        const JBMetaVec3D<float> q = DsRim(x, y, xRad, yRad, a);
        each(p, q);
        p = q;
    }
}

}  // namespace

void RUDOAbstractDrawShape::DrawEllipseOutline(float x, float y, float xRad, float yRad, uint32_t steps) {
    steps = DsClampSteps(steps);
    // Tested before the division below. With 4 steps and radius 1 the rim passes (x - 1, y), (x, y
    // - 1), (x + 1, y) and (x, y + 1), then returns to the start.
    if (!steps) return;
    DsWalkRim(x, y, xRad, yRad, kDsPi, kDsTwoPi / static_cast<float>(steps), steps,
              [&](const JBMetaVec3D<float>& p, const JBMetaVec3D<float>& q) { DrawLine(p, q); });
}

void RUDOAbstractDrawShape::DrawEllipseFill(float x, float y, float xRad, float yRad, uint32_t steps) {
    steps = DsClampSteps(steps);
    if (!steps) return;
    const JBMetaVec3D<float> c{x, y, 0.0f};
    // A fan around the centre, one triangle a step; with 1 or 2 steps the rim points fall on a
    // line through the centre and the triangles have no area.
    DsWalkRim(x, y, xRad, yRad, kDsPi, kDsTwoPi / static_cast<float>(steps), steps,
              [&](const JBMetaVec3D<float>& p, const JBMetaVec3D<float>& q) { DrawTriangle(c, p, q); });
}

void RUDOAbstractDrawShape::DrawEllipseSpokes(float x, float y, float xRad, float yRad, uint32_t steps) {
    steps = DsClampSteps(steps);
    if (!steps) return;
    const float step = kDsTwoPi / static_cast<float>(steps);
    const JBMetaVec3D<float> c{x, y, 0.0f};
    float a = kDsPi;
    for (uint32_t i = 0; i < steps; ++i) {
        DrawLine(c, DsRim(x, y, xRad, yRad, a));
        a += step;
    }
}

void RUDOAbstractDrawShape::DrawEllipseArcFill(float x, float y, float xRad, float yRad, float startAngle,
                                               float endAngle, uint32_t steps) {
    steps = DsClampSteps(steps);
    if (!steps) return;
    float a, step;
    DsArcAngles(startAngle, endAngle, steps, a, step);
    const JBMetaVec3D<float> c{x, y, 0.0f};
    // The sweep is neither wrapped nor limited to a full turn: 0 to 720 degrees covers the ellipse
    // twice, and a falling range reverses the winding.
    DsWalkRim(x, y, xRad, yRad, a, step, steps,
              [&](const JBMetaVec3D<float>& p, const JBMetaVec3D<float>& q) { DrawTriangle(c, p, q); });
}

void RUDOAbstractDrawShape::DrawEllipseArcStroke(float x, float y, float xRad, float yRad, float startAngle,
                                                 float endAngle, uint32_t steps, float strokeWidth,
                                                 float strokeOffset) {
    steps = DsClampSteps(steps);
    if (!steps) return;
    float a, step;
    DsArcAngles(startAngle, endAngle, steps, a, step);
    // The band reaches half the width to each side of the offset radius: radius 10, width 4 and
    // offset 1 give an inner rim at 9 and an outer one at 13.
    const float h = DsHalf(strokeWidth);
    const float ixRad = xRad + strokeOffset - h, iyRad = yRad + strokeOffset - h;
    const float oxRad = xRad + strokeOffset + h, oyRad = yRad + strokeOffset + h;
    JBMetaVec3D<float> in = DsRim(x, y, ixRad, iyRad, a), out = DsRim(x, y, oxRad, oyRad, a);
    for (uint32_t i = 0; i < steps; ++i) {
        a += step;
        const JBMetaVec3D<float> in2 = DsRim(x, y, ixRad, iyRad, a), out2 = DsRim(x, y, oxRad, oyRad, a);
        DrawTriangle(in, out, out2);
        DrawTriangle(in, out2, in2);
        in = in2;
        out = out2;
    }
}

namespace {

// The sorted corners and clamped radii of a rounded rectangle; false when
// it has no area (NaN extents included).
struct DsRoundedRect {
    float xMin, xMax, yMin, yMax, rx, ry;
    bool Init(float x0, float y0, float x1, float y1, float xRad, float yRad) {
        xMin = std::min(x0, x1), xMax = std::max(x0, x1);
        yMin = std::min(y0, y1), yMax = std::max(y0, y1);
        const float halfW = DsHalf(std::fabs(xMax - xMin)), halfH = DsHalf(std::fabs(yMax - yMin));
        // Written as a negated comparison because NaN fails every > test; asking for halfW <= 0
        // would let it through.
        if (!(halfW > 0.0f && halfH > 0.0f)) return false;
        // Radii beyond half the side would make opposite corners overlap: a 10 by 4 rectangle with
        // radii 3 and 3 gets rx 3 and ry 2.
        rx = std::min(halfW, xRad);
        ry = std::min(halfH, yRad);
        return true;
    }
};

}  // namespace

void RUDOAbstractDrawShape::DrawRoundedRectFill(float x0, float y0, float x1, float y1, float xRad, float yRad,
                                                uint32_t steps) {
    DsRoundedRect r;
    if (!r.Init(x0, y0, x1, y1, xRad, yRad)) return;
    // A quarter of the steps goes to each corner, so 32 gives 8; below 4 it is 0 and the arc calls
    // draw nothing.
    const uint32_t corner = DsClampSteps(steps) / 4;
    DrawRectFill(r.xMin + r.rx, r.yMax - r.ry, r.xMax - r.rx, r.yMax);
    DrawRectFill(r.xMin, r.yMin + r.ry, r.xMax, r.yMax - r.ry);
    DrawRectFill(r.xMin + r.rx, r.yMin, r.xMax - r.rx, r.yMin + r.ry);
    // Arc centres are the corners moved in by the radii. The angles fall within each call so that
    // the fans wind the same way as the bands from DrawRectFill.
    DrawEllipseArcFill(r.xMax - r.rx, r.yMax - r.ry, r.rx, r.ry, 90.0f, 0.0f, corner);
    DrawEllipseArcFill(r.xMin + r.rx, r.yMax - r.ry, r.rx, r.ry, 180.0f, 90.0f, corner);
    DrawEllipseArcFill(r.xMin + r.rx, r.yMin + r.ry, r.rx, r.ry, 270.0f, 180.0f, corner);
    DrawEllipseArcFill(r.xMax - r.rx, r.yMin + r.ry, r.rx, r.ry, 360.0f, 270.0f, corner);
}

void RUDOAbstractDrawShape::DrawRoundedRectStroke(float x0, float y0, float x1, float y1, float xRad, float yRad,
                                                  uint32_t steps, float strokeWidth, float strokeOffset) {
    if (!(strokeWidth > 0.0f)) return;
    DsRoundedRect r;
    if (!r.Init(x0, y0, x1, y1, xRad, yRad)) return;
    const uint32_t corner = DsClampSteps(steps) / 4;
    const float h = DsHalf(strokeWidth), o = strokeOffset;
    // A positive offset moves outwards, hence minus o at the minimum sides and plus o at the
    // maximum ones. For x from 0 to 10, width 2 and offset 1, the left band spans -2 to 0 and the
    // right one 10 to 12.
    DrawRectFill(r.xMin - o - h, r.yMax - r.ry, r.xMin - o + h, r.yMin + r.ry);
    DrawRectFill(r.xMax + o - h, r.yMax - r.ry, r.xMax + o + h, r.yMin + r.ry);
    DrawRectFill(r.xMin + r.rx, r.yMax + o + h, r.xMax - r.rx, r.yMax + o - h);
    DrawRectFill(r.xMin + r.rx, r.yMin - o + h, r.xMax - r.rx, r.yMin - o - h);
    // rx and ry go in without the offset, since DrawEllipseArcStroke adds o itself; the arc ends
    // then line up with the straight bands.
    DrawEllipseArcStroke(r.xMax - r.rx, r.yMax - r.ry, r.rx, r.ry, 90.0f, 0.0f, corner, strokeWidth, o);
    DrawEllipseArcStroke(r.xMin + r.rx, r.yMax - r.ry, r.rx, r.ry, 180.0f, 90.0f, corner, strokeWidth, o);
    DrawEllipseArcStroke(r.xMin + r.rx, r.yMin + r.ry, r.rx, r.ry, 270.0f, 180.0f, corner, strokeWidth, o);
    DrawEllipseArcStroke(r.xMax - r.rx, r.yMin + r.ry, r.rx, r.ry, 360.0f, 270.0f, corner, strokeWidth, o);
}

void RUDOAbstractDrawShape::DrawBoxOutline(const JBBox& box) {
    const JBMetaVec3D<float>& m = box.mMin;
    const JBMetaVec3D<float>& M = box.mMax;
    // Three edges leave the minimum corner, three the maximum one, and the last six join the
    // corners between, so each of the twelve is drawn once.
    DrawLine(m.x, m.y, m.z, M.x, m.y, m.z);
    DrawLine(m.x, m.y, m.z, m.x, M.y, m.z);
    DrawLine(m.x, m.y, m.z, m.x, m.y, M.z);
    DrawLine(M.x, M.y, M.z, m.x, M.y, M.z);
    DrawLine(M.x, M.y, M.z, M.x, m.y, M.z);
    DrawLine(M.x, M.y, M.z, M.x, M.y, m.z);
    DrawLine(M.x, m.y, m.z, M.x, M.y, m.z);
    DrawLine(M.x, m.y, m.z, M.x, m.y, M.z);
    DrawLine(m.x, M.y, m.z, M.x, M.y, m.z);
    DrawLine(m.x, M.y, m.z, m.x, M.y, M.z);
    DrawLine(m.x, m.y, M.z, M.x, m.y, M.z);
    DrawLine(m.x, m.y, M.z, m.x, M.y, M.z);
}

void RUDOAbstractDrawShape::DrawBoxDiagonals(const JBBox& box) {
    const JBMetaVec3D<float>& m = box.mMin;
    const JBMetaVec3D<float>& M = box.mMax;
    // Each line starts on the m.z face and ends at the corner that differs in all three
    // coordinates.
    DrawLine(m.x, m.y, m.z, M.x, M.y, M.z);
    DrawLine(m.x, M.y, m.z, M.x, m.y, M.z);
    DrawLine(M.x, M.y, m.z, m.x, m.y, M.z);
    DrawLine(M.x, m.y, m.z, m.x, M.y, M.z);
}

void RUDOAbstractDrawShape::DrawBoxAxis(const JBBox& box) {
    const JBMetaVec3D<float>& m = box.mMin;
    const JBMetaVec3D<float>& M = box.mMax;
    const JBMetaVec3D<float> c = box.GetCenter();
    DrawLine(m.x, c.y, c.z, M.x, c.y, c.z);
    DrawLine(c.x, m.y, c.z, c.x, M.y, c.z);
    DrawLine(c.x, c.y, m.z, c.x, c.y, M.z);
}

void RUDOAbstractDrawShape::DrawQuadOutline(const JBQuad& quad) {
    for (int i = 0; i < 4; ++i) {
        const JBMetaVec2D<float>& p = quad.mV[i];
        const JBMetaVec2D<float>& q = quad.mV[(i + 1) & 3];
        DrawLine(p.x, p.y, q.x, q.y);
    }
}

void RUDOAbstractDrawShape::DrawPolyOutline(const JBPolygon2D& polygon) {
    const uint64_t n = polygon.GetSize();
    for (uint64_t i = 0; i < n; ++i) {
        const JBMetaVec2D<float>& p = polygon.GetVertex(i);
        // The last vertex joins the first. No vertices draw nothing, one gives a zero-length line,
        // and two give the same segment twice.
        const JBMetaVec2D<float>& q = polygon.GetVertex(i + 1 == n ? 0 : i + 1);
        DrawLine(p.x, p.y, q.x, q.y);
    }
}
