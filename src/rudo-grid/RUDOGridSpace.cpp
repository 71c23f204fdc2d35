// Grid space: addressing, wrapping and clamping, tile and cell points and
// rectangles, the rectangle of a range, the whole frame and the cells that a
// rectangle touches. The point-to-cell conversions are in RUDOGridSpaceLoc.cpp.
#include "rudo-grid/RUDOGridSpace.h"

#include <climits>
#include <cmath>
#include <utility>

#include "rudo-grid/RUDOGridMath.h"

using rudo_grid::FloorToInt;

RUDOGridCoord RUDOGridSpace::WrapCoord(int32_t x, int32_t y) const {
    // A grid without columns or rows has nothing to wrap into: 0.
    int32_t wx = 0, wy = 0;
    if (mWidth > 0) {
        // The remainder takes the sign of x, so a negative one is moved up by one width: with
        // width 10, x = -1 gives -1, then 9.
        wx = x % mWidth;
        if (wx < 0) wx += mWidth;
    }
    if (mHeight > 0) {
        wy = y % mHeight;
        if (wy < 0) wy += mHeight;
    }
    return RUDOGridCoord(wx, wy);
}

// Coordinates outside the grid wrap rather than fail: in a 10 x 5 grid (12, 6) becomes (2, 1),
// address 12. A caller that must ignore outside cells has to check IsValidCoord first. An empty
// grid answers 0, which is then not the address of a real cell.
int32_t RUDOGridSpace::GetCellAddr(int32_t x, int32_t y) const {
    if (mWidth <= 0 || mHeight <= 0) return 0;
    RUDOGridCoord c = WrapCoord(x, y);
    return static_cast<int32_t>(int64_t(c.x) + int64_t(mWidth) * int64_t(c.y));
}

RUDOGridCoord RUDOGridSpace::CellAddrToCoord(int32_t addr) const {
    if (mWidth <= 0 || mHeight <= 0) return RUDOGridCoord(0, 0);
    // An address past the last cell wraps to the first rows: in a 10 x 5 grid 57 gives column 7
    // and row 5 % 5 = 0.
    return RUDOGridCoord(addr % mWidth, (addr / mWidth) % mHeight);
}

RUDOGridCoord RUDOGridSpace::ClampX(RUDOGridCoord c) const {
    // The upper bound goes first so that a grid of width 0 ends at 0: x becomes -1 there and the
    // next line lifts it.
    if (c.x >= mWidth) c.x = mWidth - 1;
    if (c.x < 0) c.x = 0;
    return c;
}

RUDOGridCoord RUDOGridSpace::ClampY(RUDOGridCoord c) const {
    if (c.y >= mHeight) c.y = mHeight - 1;
    if (c.y < 0) c.y = 0;
    return c;
}

namespace {

// Top is the smaller y here, so in a y-up view the "top" anchors lie on the lower edge. An anchor
// value without a case of its own gives the centre.
JBMetaVec2D<float> GridAnchorPoint(float x0, float y0, float w, float h, uint32_t anchor) {
    switch (anchor) {
        case RUDOGridSpace::TILE_LEFT_TOP: return {x0, y0};
        case RUDOGridSpace::TILE_RIGHT_TOP: return {x0 + w, y0};
        case RUDOGridSpace::TILE_LEFT_BOTTOM: return {x0, y0 + h};
        case RUDOGridSpace::TILE_RIGHT_BOTTOM: return {x0 + w, y0 + h};
        case RUDOGridSpace::TILE_LEFT_CENTER: return {x0, y0 + h / 2};
        case RUDOGridSpace::TILE_RIGHT_CENTER: return {x0 + w, y0 + h / 2};
        case RUDOGridSpace::TILE_TOP_CENTER: return {x0 + w / 2, y0};
        case RUDOGridSpace::TILE_BOTTOM_CENTER: return {x0 + w / 2, y0 + h};
        default: return {x0 + w / 2, y0 + h / 2};
    }
}

}  // namespace

// Half a cell for odd rows of staggered shapes.
static float GridStaggerShift(const RUDOGridSpace& g, int32_t y) {
    // The bit test also holds for negative rows, which repeating grids can ask for: -1 & 1 is 1,
    // while -1 % 2 would be -1.
    return (g.IsStaggered() && (y & 1)) ? g.mCellWidth / 2 : 0.0f;
}

JBMetaVec2D<float> RUDOGridSpace::GetTilePoint(RUDOGridCoord c, uint32_t anchor) const {
    float x0, y0;
    // Axial rows stand three quarters of a cell apart and each moves half a cell to the left. With
    // 16 x 16 cells and no offsets, (2, 2) lies at x = 32 - 16 = 16 and y = 2 * 12 = 24.
    if (mShape == AXIAL_HEX_SHAPE) {
        x0 = float(c.x) * mCellWidth + mXOff - 0.5f * mCellWidth * float(c.y);
        y0 = float(c.y) * mCellHeight * 3 * 0.25f + mYOff;
    } else {
        x0 = float(c.x) * mCellWidth + mXOff + GridStaggerShift(*this, c.y);
        y0 = float(c.y) * mCellHeight + mYOff;
    }
    return GridAnchorPoint(x0, y0, mTileWidth, mTileHeight, anchor);
}

JBMetaVec3D<float> RUDOGridSpace::GetTilePoint3D(RUDOGridCoord c, uint32_t anchor, float z) const {
    JBMetaVec2D<float> p = GetTilePoint(c, anchor);
    JBMetaVec3D<float> out;
    out.Init(p.x, p.y, z);
    return out;
}

// The anchors refer to a box two cell heights tall that starts half a cell before the row, without
// the grid's offsets. With cells 16 high, row 0 spans -8 to 24, so its centre, 8, is still the
// centre of the cell.
JBMetaVec2D<float> RUDOGridSpace::GetCellPoint(RUDOGridCoord c, uint32_t anchor) const {
    float x0, y0;
    if (mShape == AXIAL_HEX_SHAPE) {
        x0 = float(c.x) * mCellWidth - 0.5f * mCellWidth * float(c.y);
        y0 = 0.75f * float(c.y) * mCellHeight - mCellHeight / 2;
    } else {
        x0 = float(c.x) * mCellWidth + GridStaggerShift(*this, c.y);
        y0 = float(c.y) * mCellHeight - mCellHeight / 2;
    }
    return GridAnchorPoint(x0, y0, mCellWidth, 2 * mCellHeight, anchor);
}

JBMetaRect<float> RUDOGridSpace::GetTileRect(RUDOGridCoord c) const {
    JBMetaRect<float> r;
    r.xMin = float(c.x) * mCellWidth + mXOff + GridStaggerShift(*this, c.y);
    r.xMax = r.xMin + mTileWidth;
    r.yMin = float(c.y) * mCellHeight + mYOff;
    r.yMax = r.yMin + mTileHeight;
    return r;
}

// The cell box's minimum corner, offsets not applied.
static JBMetaVec2D<float> GridCellOrigin(const RUDOGridSpace& g, RUDOGridCoord c) {
    if (g.mShape == RUDOGridSpace::AXIAL_HEX_SHAPE)
        return {float(c.x) * g.mCellWidth - 0.5f * g.mCellWidth * float(c.y),
                float(c.y) * g.mCellHeight + 0.25f * g.mCellHeight * float(c.y - 1)};
    return {float(c.x) * g.mCellWidth + GridStaggerShift(g, c.y), float(c.y) * g.mCellHeight};
}

JBMetaRect<float> RUDOGridSpace::GetCellRect(RUDOGridCoord c) const {
    JBMetaVec2D<float> o = GridCellOrigin(*this, c);
    JBMetaRect<float> r;
    r.Init(o.x, o.y, o.x + mCellWidth, o.y + mCellHeight);
    return r;
}

// The corners may come in either order, because the result starts as the union of their two cell
// boxes.
JBMetaRect<float> RUDOGridSpace::GetCellRangeRect(RUDOGridCoord c0, RUDOGridCoord c1) const {
    JBMetaRect<float> r = GetCellRect(c0);
    const JBMetaRect<float> r1 = GetCellRect(c1);
    if (r1.xMin < r.xMin) r.xMin = r1.xMin;
    if (r1.xMax > r.xMax) r.xMax = r1.xMax;
    if (r1.yMin < r.yMin) r.yMin = r1.yMin;
    if (r1.yMax > r.yMax) r.yMax = r1.yMax;
    // The corner cells alone can miss the shifted rows between them: from (0, 0) to (3, 2) both
    // corners are in even rows, yet row 1 reaches half a cell further right.
    if (IsStaggered()) {
        r.xMax += mCellWidth / 2;
        r.yMin -= mCellHeight / 2;
        r.yMax += mCellHeight / 2;
    }
    if (mShape == AXIAL_HEX_SHAPE) {
        const float h = r.yMax - r.yMin;
        r.xMin -= 0.5f * mCellWidth * h;
        r.yMax -= 0.25f * mCellHeight * h;
    }
    return r;
}

JBMetaRect<float> RUDOGridSpace::GetFrame() const {
    JBMetaRect<float> r;
    r.Init(0, 0, float(mWidth) * mCellWidth, float(mHeight) * mCellHeight);
    if (IsStaggered()) {
        r.xMax += mCellWidth / 2;
        r.yMin = -mCellHeight / 2;
        r.yMax += mCellHeight / 2;
    }
    // The last row lies furthest left, and each row after the first adds only three quarters of a
    // cell height. Four rows of height 16 give 64 - 3 * 4 = 52, the same as 3 * 12 + 16.
    if (mShape == AXIAL_HEX_SHAPE) {
        r.xMin = -(mCellWidth / 2) * float(mHeight - 1);
        r.yMax -= (mCellHeight / 4) * float(mHeight - 1);
    }
    return r;
}

// Finds the inclusive cell range c0 to c1 that a rectangle touches, widened by `pad` for content
// that overhangs its cell. Both rectangles are copies, so putting their edges in order does not
// affect the caller.
void RUDOGridSpace::GetCellRangeForRect(JBMetaRect<float> rect, JBMetaRect<float> pad, RUDOGridCoord& c0,
                                        RUDOGridCoord& c1) const {
    auto order = [](JBMetaRect<float>& r) {
        if (r.xMin > r.xMax) std::swap(r.xMin, r.xMax);
        if (r.yMin > r.yMax) std::swap(r.yMin, r.yMax);
    };
    order(rect);
    order(pad);
    if (mShape == AXIAL_HEX_SHAPE) {
        c0 = LocToCoord(rect.xMin, rect.yMin);
        c1 = LocToCoord(rect.xMax, rect.yMax);
        // Higher rows are shifted left, so reaching the same x there takes a larger column, one
        // more for every two rows: rows 2 to 7 add 5 >> 1 = 2.
        c1.x = rudo_grid::SaturatedAdd(c1.x, (c1.y - c0.y) >> 1);
    } else {
        // The pad edges cross over: content that overhangs to the right matters for cells left of
        // the rectangle. A pad of -0.5 to 0.5 is the cell itself and adds nothing, as 2 * 0.5 - 1
        // = 0; one of -1 to 1 adds a column on each side.
        c0.x = FloorToInt(rect.xMin / mCellWidth - (2 * pad.xMax - 1));
        c0.y = FloorToInt(rect.yMin / mCellHeight - (2 * pad.yMax - 1));
        c1.x = FloorToInt(rect.xMax / mCellWidth - (2 * pad.xMin + 1));
        c1.y = FloorToInt(rect.yMax / mCellHeight - (2 * pad.yMin + 1));
    }
    // An odd row starts half a cell late, so its column -1 can still reach into the rectangle:
    // with cells 16 wide, x = 4 lies before column 0, which begins at 8. The extra rows take in
    // tiles that overlap the rows next to theirs.
    if (IsStaggered()) {
        c0.x -= 1;
        c0.y -= 1;
        c1.y += 1;
    }
    // InitShape makes oblique tiles up to two cells wide, so the tile one column to the left can
    // reach in.
    if (mShape == OBLIQUE_SHAPE) c0.x -= 1;
    // Clamping comes after the widening above, which could otherwise bring back column or row -1.
    // A rectangle wholly outside still gives the nearest edge cells, not an empty range.
    if (!(mRepeat & REPEAT_X)) {
        c0 = ClampX(c0);
        c1 = ClampX(c1);
    }
    if (!(mRepeat & REPEAT_Y)) {
        c0 = ClampY(c0);
        c1 = ClampY(c1);
    }
}

// Sets the fields only: the size is not checked, the shape stays, and OnResize is not called, so a
// derived grid's tile array keeps its old length.
void RUDOGridSpace::Init(int32_t width, int32_t height, float cellWidth, float cellHeight) {
    mWidth = width;
    mHeight = height;
    mCellWidth = mTileWidth = cellWidth;
    mCellHeight = mTileHeight = cellHeight;
    mXOff = mYOff = 0;
}

// A refused size returns before any field is changed. The gutter is taken from the tile and half
// of it becomes the offset, which centres the tile: width 32 with gutter 4 draws 28 units from 2
// on.
bool RUDOGridSpace::InitShape(uint32_t shape, uint32_t width, uint32_t height, float tileWidth, float tileHeight,
                              float xGutter, float yGutter) {
    if (!IsAcceptableSize(width, height)) return false;
    mShape = shape;
    mWidth = static_cast<int32_t>(width);
    mHeight = static_cast<int32_t>(height);
    mXOff = xGutter / 2;
    mYOff = yGutter / 2;
    mCellWidth = tileWidth;
    mCellHeight = tileHeight;
    mTileWidth = tileWidth - xGutter;
    mTileHeight = tileHeight - yGutter;
    if (shape == DIAMOND_SHAPE) {
        // Diamond rows stand half a tile apart and so overlap: a height of 32 without gutter gives
        // rows 16 apart, with row 0's tile spanning -8 to 24.
        mCellHeight = tileHeight / 2;
        mYOff = yGutter / 2 - tileHeight / 4;
    } else if (shape == OBLIQUE_SHAPE) {
        mTileWidth = 2 * tileWidth - xGutter;
    }
    // OnResize must come after the fields are set, since overrides such as RUDOGrid's allocate
    // from mWidth and mHeight.
    OnResize();
    return true;
}

bool RUDOGridSpace::InitHex(uint32_t width, uint32_t height, float r, float xGutter, float yGutter) {
    if (!IsAcceptableSize(width, height)) return false;
    mShape = HEX_SHAPE;
    mWidth = static_cast<int32_t>(width);
    mHeight = static_cast<int32_t>(height);
    // 3.4641016 is the float nearest 2 * sqrt(3).
    const float halfR = r / 2;
    // Tiles in one row are 2r wide but 3r apart, leaving a gap of r. With r = 10 and no gutter, a
    // cell is 30 wide, its tile spans 5 to 25, and rows are 8.66 apart for tiles 17.32 high.
    mCellWidth = 3 * r;
    mCellHeight = halfR * 3.4641016f * 0.5f;
    mXOff = xGutter / 2 + halfR;
    mYOff = yGutter / 2 - halfR * 3.4641016f * 0.25f;
    mTileWidth = 2 * r - xGutter;
    mTileHeight = halfR * 3.4641016f - yGutter;
    OnResize();
    return true;
}

// Takes every measure as given and leaves the shape alone. OnResize runs even when width and
// height stay the same, so a RUDOGrid loses its tiles here.
bool RUDOGridSpace::SetSize(uint32_t width, uint32_t height, float cellWidth, float cellHeight, float xOff, float yOff,
                            float tileWidth, float tileHeight) {
    if (!IsAcceptableSize(width, height)) return false;
    mWidth = static_cast<int32_t>(width);
    mHeight = static_cast<int32_t>(height);
    mCellWidth = cellWidth;
    mCellHeight = cellHeight;
    mXOff = xOff;
    mYOff = yOff;
    mTileWidth = tileWidth;
    mTileHeight = tileHeight;
    OnResize();
    return true;
}

bool RUDOGridSpace::IsAcceptableSize(int64_t width, int64_t height) {
    // Each side is bounded before multiplying, so the product stays below 2^62 and cannot
    // overflow. The 64-bit parameters let an unsigned width such as 0x80000000 arrive as a
    // positive number and be refused. A size of 0 is accepted.
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
    return uint64_t(width) * uint64_t(height) <= MAX_CELLS;
}
