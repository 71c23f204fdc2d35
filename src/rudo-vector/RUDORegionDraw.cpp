// The regions' debug picture: each outline drawn as closed lines, in a pen
// colour and width that tell its info (unknown grey, convex and concave in
// their windings, complex magenta, corrupt red).
#include "jb-math/JBColorVec.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-vector/RUDORegion.h"

void RUDORegion::DrawDebug(RUDOAbstractDrawShape& drawer) const {
    static const struct {
        uint32_t info;
        JBColorVec color;
        float width;
    } kPens[] = {
        {JBPolygon2D::POLY_UNKNOWN, {0.5f, 0.5f, 0.5f, 1}, 1},
        {JBPolygon2D::POLY_ANTICLOCKWISE_CONVEX, {0, 1, 1, 1}, 2},
        {JBPolygon2D::POLY_CLOCKWISE_CONVEX, {0.75f, 1, 0, 1}, 1},
        {JBPolygon2D::POLY_ANTICLOCKWISE_CONCAVE, {0, 0.5f, 1, 1}, 2},
        {JBPolygon2D::POLY_CLOCKWISE_CONCAVE, {0, 1, 0, 1}, 1},
        {JBPolygon2D::POLY_COMPLEX, {1, 0, 1, 1}, 1},
        {JBPolygon2D::POLY_CORRUPT, {1, 0, 0, 1}, 1},
    };
    for (const auto& p : mPolygons) {
        for (const auto& pen : kPens)
            if (pen.info == p->mInfo) {
                drawer.SetPenColor(pen.color.PackRGBA());
                drawer.SetPenWidth(pen.width);
            }
        drawer.DrawPolyOutline(*p);
    }
}

void RUDORegion::DrawDebug() const {
    RUDODraw* draw = RUDODraw::Get();
    if (!draw) return;
    draw->Bind();
    DrawDebug(*draw);
}
