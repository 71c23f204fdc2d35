// Script face of the grid space (inherited by every grid class), the size
// check of its setters, and its serialized fields.
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-grid/RUDOGridLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

using GS = RUDOGridSpace;

// A size a script asks for; refused with a report when no grid may have it.
void GridSizeRefused(RUDOLuaCall& call, uint32_t width, uint32_t height) {
    RUDOLogReporter::LogF(&call, LOG_ERROR, "Grid size %u x %u refused: a grid holds at most %llu cells\n", width,
                          height, static_cast<unsigned long long>(RUDOGridSpace::MAX_CELLS));
}

// The four-plus-two arguments of the rectangular init methods: width,
// height, tile width, tile height, x gutter, y gutter.
struct GridInitArgs {
    uint32_t width, height;
    float tileWidth, tileHeight, xGutter, yGutter;
};

GridInitArgs ReadGridInitArgs(RUDOLuaCall& call) {
    GridInitArgs a;
    a.width = call.Next(0u);
    a.height = call.Next(0u);
    a.tileWidth = call.Next(1.0f);
    a.tileHeight = call.Next(1.0f);
    a.xGutter = call.Next(0.0f);
    a.yGutter = call.Next(0.0f);
    return a;
}

// Rows of the init methods that share the rectangular arguments.
template <uint32_t SHAPE>
void InitGridOfShape(GS& self, RUDOLuaCall& call) {
    GridInitArgs a = ReadGridInitArgs(call);
    if (!self.InitShape(SHAPE, a.width, a.height, a.tileWidth, a.tileHeight, a.xGutter, a.yGutter))
        GridSizeRefused(call, a.width, a.height);
}

void ReturnGridCoord(RUDOLuaCall& call, RUDOGridCoord c) { call.Return(c.x + 1, c.y + 1); }

}  // namespace

/// local space = RUDOGridSpace.new()
/// space:initRectGrid(10, 10, 32, 32)            -- 10 x 10 cells of 32 units, no tiles
/// local column, row = space:locToCoord(40, 70)  -- 2, 3: the cell under that point
RUDO_LUA_FACE(RUDOGridSpace) {
    face.Constants({
        /// Grid shape: square cells in rows and columns.
        {"RECT_SHAPE", GS::RECT_SHAPE},
        /// Grid shape: rows shifted sideways, a slanted grid.
        {"OBLIQUE_SHAPE", GS::OBLIQUE_SHAPE},
        /// Grid shape: hexagons in axial coordinates.
        {"AXIAL_HEX_SHAPE", GS::AXIAL_HEX_SHAPE},
        /// Grid shape: isometric diamonds, every other row shifted half a cell.
        {"DIAMOND_SHAPE", GS::DIAMOND_SHAPE},
        /// Grid shape: hexagons, every other row shifted.
        {"HEX_SHAPE", GS::HEX_SHAPE},
        /// Anchor of getTileLoc: the tile's left top corner.
        {"TILE_LEFT_TOP", GS::TILE_LEFT_TOP},
        /// Anchor: the right top corner.
        {"TILE_RIGHT_TOP", GS::TILE_RIGHT_TOP},
        /// Anchor: the left bottom corner.
        {"TILE_LEFT_BOTTOM", GS::TILE_LEFT_BOTTOM},
        /// Anchor: the right bottom corner.
        {"TILE_RIGHT_BOTTOM", GS::TILE_RIGHT_BOTTOM},
        /// Anchor: the middle of the left edge.
        {"TILE_LEFT_CENTER", GS::TILE_LEFT_CENTER},
        /// Anchor: the middle of the right edge.
        {"TILE_RIGHT_CENTER", GS::TILE_RIGHT_CENTER},
        /// Anchor: the middle of the top edge.
        {"TILE_TOP_CENTER", GS::TILE_TOP_CENTER},
        /// Anchor: the middle of the bottom edge.
        {"TILE_BOTTOM_CENTER", GS::TILE_BOTTOM_CENTER},
        /// Anchor: the tile's centre (the default).
        {"TILE_CENTER", GS::TILE_CENTER},
        /// Tile bit: draw the tile mirrored left to right.
        {"TILE_X_FLIP", RUDOGrid::TILE_X_FLIP},
        /// Tile bit: draw the tile upside down.
        {"TILE_Y_FLIP", RUDOGrid::TILE_Y_FLIP},
        /// Tile bits: both flips.
        {"TILE_XY_FLIP", RUDOGrid::TILE_XY_FLIP},
        /// Tile bit: do not draw the tile.
        {"TILE_HIDE", RUDOGrid::TILE_HIDE},
    });
    face.Methods({
        /// (address: number [1-based] = 1) -> x, y: number [1-based]
        /// The column and row of a cell address (addresses count along the rows, from 1).
        {"cellAddrToCoord", "UN",
         [](GS& self, RUDOLuaCall& call) {
             ReturnGridCoord(call, self.CellAddrToCoord(static_cast<int32_t>(call.Next(1u) - 1u)));
         }},
        /// (x: number [1-based column], y: number [1-based row]) -> address: number [1-based]
        /// The address of a cell (addresses count along the rows, from 1).
        {"getCellAddr", "UNN",
         [](GS& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             call.Return(self.GetCellAddr(x - 1, y - 1) + 1);
         }},
        /// () -> width, height: number [model units]
        /// The distance from one cell to the next.
        {"getCellSize", "U", [](GS& self, RUDOLuaCall& call) { call.Return(self.mCellWidth, self.mCellHeight); }},
        /// () -> x, y: number [model units]
        /// Where the first cell starts.
        {"getOffset", "U", [](GS& self, RUDOLuaCall& call) { call.Return(self.mXOff, self.mYOff); }},
        /// () -> columns, rows: number
        /// The grid's size in cells.
        {"getSize", "U", [](GS& self, RUDOLuaCall& call) { call.Return(self.mWidth, self.mHeight); }},
        /// (x: number [1-based column], y: number [1-based row], anchor: number = TILE_CENTER) -> x, y: number [model units]
        /// Where a cell's tile sits in the grid prop's own space (row 1 at the bottom in a y-up view).
        {"getTileLoc", "UNN*",
         [](GS& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             const uint32_t anchor = call.Next(uint32_t(GS::TILE_CENTER));
             call.Return(self.GetTilePoint(RUDOGridCoord(x - 1, y - 1), anchor));
         }},
        /// () -> width, height: number [model units]
        /// The size a tile is drawn at.
        {"getTileSize", "U", [](GS& self, RUDOLuaCall& call) { call.Return(self.mTileWidth, self.mTileHeight); }},
        /// (columns: number, rows: number, tileWidth: number [model units] = 1, tileHeight: number = 1, xGutter: number = 0, yGutter: number = 0) -> nothing
        /// Makes an axial hexagon grid of this many cells.
        {"initAxialHexGrid", "UNN****", InitGridOfShape<GS::AXIAL_HEX_SHAPE>},
        /// (columns: number, rows: number, tileWidth: number [model units] = 1, tileHeight: number = 1, xGutter: number = 0, yGutter: number = 0) -> nothing
        /// Makes an isometric diamond grid of this many cells and tile size.
        {"initDiamondGrid", "UNN****", InitGridOfShape<GS::DIAMOND_SHAPE>},
        /// (columns: number, rows: number, radius: number [model units] = 1, xGutter: number = 0, yGutter: number = 0) -> nothing
        /// Makes a hexagon grid of hexagons of this radius.
        {"initHexGrid", "UNN***",
         [](GS& self, RUDOLuaCall& call) {
             const uint32_t width = call.Next(0u), height = call.Next(0u);
             const float r = call.Next(1.0f), xGutter = call.Next(0.0f), yGutter = call.Next(0.0f);
             if (!self.InitHex(width, height, r, xGutter, yGutter)) GridSizeRefused(call, width, height);
         }},
        /// (columns: number, rows: number, tileWidth: number [model units] = 1, tileHeight: number = 1, xGutter: number = 0, yGutter: number = 0) -> nothing
        /// Makes an oblique grid.
        {"initObliqueGrid", "UNN****", InitGridOfShape<GS::OBLIQUE_SHAPE>},
        /// (columns: number, rows: number, tileWidth: number [model units] = 1, tileHeight: number = 1, xGutter: number = 0, yGutter: number = 0) -> nothing
        /// Makes a rectangular grid of this many cells, each tile this big (gutters leave gaps between tiles).
        {"initRectGrid", "UNN****", InitGridOfShape<GS::RECT_SHAPE>},
        /// (x: number [model units] = 0, y: number = 0) -> address: number [1-based]
        /// The address of the cell under a point of the grid's space.
        {"locToCellAddr", "UNN",
         [](GS& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             call.Return(self.GetCellAddrForCoord(self.LocToCoord(x, y)) + 1);
         }},
        /// (x: number [model units] = 0, y: number = 0) -> x, y: number [1-based]
        /// The column and row under a point of the grid's space (turn a world point into it with the prop's worldToModel).
        {"locToCoord", "UNN",
         [](GS& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             ReturnGridCoord(call, self.LocToCoord(x, y));
         }},
        /// (x: boolean = true, y: boolean = x) -> nothing
        /// Repeats the grid endlessly along x and y (a scrolling background).
        {"setRepeat", "U**",
         [](GS& self, RUDOLuaCall& call) {
             const bool repeatX = call.Next(true);
             const bool repeatY = call.Next(repeatX);
             self.mRepeat = (repeatX ? GS::REPEAT_X : 0u) | (repeatY ? GS::REPEAT_Y : 0u);
         }},
        /// (shape: number = RECT_SHAPE) -> nothing
        /// The grid's shape (a *_SHAPE value).
        {"setShape", "U*", [](GS& self, RUDOLuaCall& call) { self.mShape = call.Next(0u); }},
        /// (columns: number, rows: number, cellWidth: number [model units] = 1, cellHeight: number = 1, xOff: number = 0, yOff: number = 0, tileWidth: number = cellWidth, tileHeight: number = cellHeight) -> nothing
        /// The grid's size in cells and the layout of its cells, set directly.
        {"setSize", "UNN******",
         [](GS& self, RUDOLuaCall& call) {
             const uint32_t width = call.Next(0u), height = call.Next(0u);
             const float cellWidth = call.Next(1.0f), cellHeight = call.Next(1.0f);
             const float xOff = call.Next(0.0f), yOff = call.Next(0.0f);
             const float tileWidth = call.Next(cellWidth), tileHeight = call.Next(cellHeight);
             if (!self.SetSize(width, height, cellWidth, cellHeight, xOff, yOff, tileWidth, tileHeight))
                 GridSizeRefused(call, width, height);
         }},
        /// (x: number [1-based column], y: number [1-based row]) -> x, y: number [1-based]
        /// A coordinate outside the grid wrapped back into it, as repeat draws it.
        {"wrapCoord", "UNN",
         [](GS& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             ReturnGridCoord(call, self.WrapCoord(x - 1, y - 1));
         }},
    });
}

// --- serialization ---------------------------------------------------------------------------

namespace {

const char* const kGridFloatKeys[6] = {"mXOff", "mYOff", "mCellWidth", "mCellHeight", "mTileWidth", "mTileHeight"};

float* GridFloatField(GS& g, int i) {
    float* const fields[6] = {&g.mXOff, &g.mYOff, &g.mCellWidth, &g.mCellHeight, &g.mTileWidth, &g.mTileHeight};
    return fields[i];
}

}  // namespace

bool RUDOGridSpace::ReadGridSpaceFields(RUDOLuaState& state) {
    lua_State* L = state;
    const int top = lua_gettop(L);
    if (top == 0 || !state.IsTableOrUserData(top)) return true;
    for (int i = 0; i < 6; ++i) {
        state.PushField(top, kGridFloatKeys[i]);
        float* f = GridFloatField(*this, i);
        *f = state.GetValue<float>(-1, *f);
        lua_pop(L, 1);
    }
    const int32_t oldWidth = mWidth, oldHeight = mHeight;
    state.PushField(top, "mWidth");
    mWidth = state.GetValue<int>(-1, mWidth);
    lua_pop(L, 1);
    state.PushField(top, "mHeight");
    mHeight = state.GetValue<int>(-1, mHeight);
    lua_pop(L, 1);
    state.PushField(top, "mShape");
    mShape = state.GetValue<unsigned int>(-1, mShape);
    lua_pop(L, 1);
    state.PushField(top, "mRepeat");
    mRepeat = state.GetValue<unsigned int>(-1, mRepeat);
    lua_pop(L, 1);
    if (IsAcceptableSize(mWidth, mHeight)) return true;
    RUDOLogReporter::LogF(&state, LOG_ERROR, "Stored grid size %d x %d refused: a grid holds at most %llu cells\n",
                          mWidth, mHeight, static_cast<unsigned long long>(MAX_CELLS));
    mWidth = oldWidth;
    mHeight = oldHeight;
    return false;
}

void RUDOGridSpace::SerializeIn(RUDOLuaState& state, RUDODeserializer&) { ReadGridSpaceFields(state); }

void RUDOGridSpace::SerializeOut(RUDOLuaState& state, RUDOSerializer&) {
    lua_State* L = state;
    if (lua_gettop(L) == 0 || !state.IsTableOrUserData(-1)) return;
    for (int i = 0; i < 6; ++i) state.SetField(-1, kGridFloatKeys[i], *GridFloatField(*this, i));
    state.SetField(-1, "mWidth", int(mWidth));
    state.SetField(-1, "mHeight", int(mHeight));
    state.SetField(-1, "mShape", static_cast<unsigned int>(mShape));
    state.SetField(-1, "mRepeat", static_cast<unsigned int>(mRepeat));
}
