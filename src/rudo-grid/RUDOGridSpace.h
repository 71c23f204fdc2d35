// The geometry of a 2D grid of cells: size, cell pitch, where a tile sits in
// its cell and how large it is, the row layout (shape) and whether the grid
// repeats. It converts between a cell address (one integer), a cell
// coordinate (column, row) and a point in the grid's local space; it holds
// no per-cell data (the tile grid adds tiles, the fancy grid colours).
//
// Columns, rows and addresses count from 0 here; the script face adds 1 to
// what it returns and subtracts 1 from what it takes.
//
// Staggered shapes (top bit of the shape set) shift every odd row right by
// half a cell width.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct RUDOGridCoord {
    int32_t x = -1;
    int32_t y = -1;
    RUDOGridCoord() = default;
    RUDOGridCoord(int32_t cx, int32_t cy) : x(cx), y(cy) {}
    bool operator==(const RUDOGridCoord& o) const { return x == o.x && y == o.y; }
    bool operator!=(const RUDOGridCoord& o) const { return !(*this == o); }
};

class RUDOGridSpace : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGridSpace)
    RUDOGridSpace() { JB_RTTI_INIT(RUDOLuaObject); }

    enum : uint32_t {
        RECT_SHAPE = 0,
        OBLIQUE_SHAPE = 2,
        AXIAL_HEX_SHAPE = 4,
        DIAMOND_SHAPE = 0x80000001u,
        HEX_SHAPE = 0x80000003u,
        STAGGER_FLAG = 0x80000000u,
    };
    enum : uint32_t {
        TILE_LEFT_TOP = 0,
        TILE_RIGHT_TOP = 1,
        TILE_LEFT_BOTTOM = 2,
        TILE_RIGHT_BOTTOM = 3,
        TILE_LEFT_CENTER = 4,
        TILE_RIGHT_CENTER = 5,
        TILE_TOP_CENTER = 6,
        TILE_BOTTOM_CENTER = 7,
        TILE_CENTER = 8,
    };
    enum : uint32_t { REPEAT_X = 1, REPEAT_Y = 2 };
    // The most cells a grid may have: cell addresses and path node ids are
    // signed 32-bit, and a tile grid allocates four bytes per cell.
    static constexpr uint64_t MAX_CELLS = uint64_t(1) << 28;

    // The grid's own slot: subclasses reallocate their per-cell data here.
    virtual void OnResize() {}

    int32_t GetTotalCells() const {
        return static_cast<int32_t>(static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(mHeight));
    }
    bool IsValidCoord(RUDOGridCoord c) const { return c.x >= 0 && c.x < mWidth && c.y >= 0 && c.y < mHeight; }
    bool IsStaggered() const { return (mShape & STAGGER_FLAG) != 0; }
    RUDOGridCoord WrapCoord(int32_t x, int32_t y) const;
    int32_t GetCellAddr(int32_t x, int32_t y) const;
    int32_t GetCellAddrForCoord(RUDOGridCoord c) const { return GetCellAddr(c.x, c.y); }
    RUDOGridCoord CellAddrToCoord(int32_t addr) const;
    RUDOGridCoord ClampX(RUDOGridCoord c) const;
    RUDOGridCoord ClampY(RUDOGridCoord c) const;

    // Point-to-cell, by shape (RUDOGridSpaceLoc.cpp).
    RUDOGridCoord LocToCoord(float x, float y) const;
    RUDOGridCoord LocToCoord(const JBMetaVec2D<float>& p) const { return LocToCoord(p.x, p.y); }
    RUDOGridCoord LocToCoordOblique(float x, float y) const;
    RUDOGridCoord LocToCoordAxialHex(float x, float y) const;
    RUDOGridCoord LocToCoordStaggered(float x, float y, int a, int b) const;

    JBMetaVec2D<float> GetTilePoint(RUDOGridCoord c, uint32_t anchor) const;
    JBMetaVec3D<float> GetTilePoint3D(RUDOGridCoord c, uint32_t anchor, float z) const;
    JBMetaVec2D<float> GetCellPoint(RUDOGridCoord c, uint32_t anchor) const;
    JBMetaRect<float> GetTileRect(RUDOGridCoord c) const;
    JBMetaRect<float> GetCellRect(RUDOGridCoord c) const;
    JBMetaRect<float> GetCellRangeRect(RUDOGridCoord c0, RUDOGridCoord c1) const;
    JBMetaRect<float> GetFrame() const;
    void GetCellRangeForRect(JBMetaRect<float> rect, JBMetaRect<float> pad, RUDOGridCoord& c0, RUDOGridCoord& c1) const;

    // Size and cell size, tile size = cell size, offsets 0; no OnResize.
    void Init(int32_t width, int32_t height, float cellWidth, float cellHeight);

    // The script setters' layouts, each followed by OnResize; false, with
    // nothing changed, for a size IsAcceptableSize refuses.
    // Cells of the tile size with the gutters between tiles, as the shape
    // lays them (RECT_SHAPE, DIAMOND_SHAPE, OBLIQUE_SHAPE, AXIAL_HEX_SHAPE).
    bool InitShape(uint32_t shape, uint32_t width, uint32_t height, float tileWidth, float tileHeight, float xGutter,
                   float yGutter);
    // Flat-topped hexagons of radius `r` (HEX_SHAPE).
    bool InitHex(uint32_t width, uint32_t height, float r, float xGutter, float yGutter);
    // Every measure as given; the shape stays.
    bool SetSize(uint32_t width, uint32_t height, float cellWidth, float cellHeight, float xOff, float yOff,
                 float tileWidth, float tileHeight);

    // Whether a grid of width x height cells may exist (neither negative,
    // at most MAX_CELLS cells). The script setters refuse other sizes with
    // a report and change nothing.
    static bool IsAcceptableSize(int64_t width, int64_t height);

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    float mXOff = 0;
    float mYOff = 0;
    float mCellWidth = 1;
    float mCellHeight = 1;
    float mTileWidth = 0;
    float mTileHeight = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mShape = RECT_SHAPE;
    uint32_t mRepeat = 0;

protected:
    // The serialized size of the grid space just read is acceptable; else
    // the size is restored to what it was before (with a report).
    bool ReadGridSpaceFields(RUDOLuaState& state);
};
