// Point-to-cell conversions, one rule per shape. The point is in cell space
// (cell (0, 0) starts at the origin; tile offsets play no part), and the
// result is neither wrapped nor clamped.
#include "rudo-grid/RUDOGridMath.h"
#include "rudo-grid/RUDOGridSpace.h"

using rudo_grid::FloorToInt;

RUDOGridCoord RUDOGridSpace::LocToCoord(float x, float y) const {
    switch (mShape) {
        case RECT_SHAPE: return RUDOGridCoord(FloorToInt(x / mCellWidth), FloorToInt(y / mCellHeight));
        case OBLIQUE_SHAPE: return LocToCoordOblique(x, y);
        case AXIAL_HEX_SHAPE: return LocToCoordAxialHex(x, y);
        case DIAMOND_SHAPE: return LocToCoordStaggered(x, y, 0, 4);
        case HEX_SHAPE: return LocToCoordStaggered(x, y, 2, 10);
        default: return RUDOGridCoord(0, 0);
    }
}

// Cells cut along their diagonal: above it belongs to the cell on the left.
RUDOGridCoord RUDOGridSpace::LocToCoordOblique(float px, float py) const {
    const float u = px / mCellWidth, v = py / mCellHeight;
    RUDOGridCoord c(FloorToInt(u), FloorToInt(v));
    if ((v - float(c.y)) > (u - float(c.x))) c.x -= 1;
    return c;
}

RUDOGridCoord RUDOGridSpace::LocToCoordAxialHex(float px, float py) const {
    const float u = px / mCellWidth - 0.5f, v = py / mCellHeight;
    const float t = std::floor(2 * v + u);
    return RUDOGridCoord(FloorToInt((std::floor(2 * u + 1) + t) / 3), FloorToInt((std::floor(2 * v - u) + t) / 3));
}

// Diamonds and flat-topped hexagons two rows tall: the corners of a cell's
// rectangle belong to the rows above and below. a and b place the shape's
// left and right vertices in 1/(a + b) of the cell width; every test is
// strict, so a point on a slanted edge stays in the rectangle's cell.
RUDOGridCoord RUDOGridSpace::LocToCoordStaggered(float px, float py, int a, int b) const {
    float u = px / mCellWidth;
    const float v = py / mCellHeight;
    int32_t y = FloorToInt(v);
    int32_t dl, dr;
    if (y & 1) {
        u -= 0.5f;
        dl = 0;
        dr = 1;
    } else {
        dl = -1;
        dr = 0;
    }
    int32_t x = FloorToInt(u);
    const float fa = float(a), fb = float(b);
    const float fu = (u - float(x)) * (fa + fb);
    const float fv = 2 * (v - float(y)) - 1;
    if (fu < fa + 1) {
        if (fv < 0) {
            if ((fa - fu) > fv) {
                x += dl;
                y -= 1;
            }
        } else if (fv > (fu - fa)) {
            x += dl;
            y += 1;
        }
    } else if (fu > fb - 1) {
        if (fv < 0) {
            if ((fu - fb) > fv) {
                x += dr;
                y -= 1;
            }
        } else if (fv > (fb - fu)) {
            x += dr;
            y += 1;
        }
    }
    return RUDOGridCoord(x, y);
}
