// Script face of the tile grid, and its saved tile data "mData".
#include <vector>

#include "jb-util/JBString.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-grid/RUDOGridLuaArgs.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Reads x, y (1-based) and a mask, and rewrites the tile with `op`; outside
// the grid nothing changes.
template <uint32_t (*OP)(uint32_t tile, uint32_t mask)>
void ChangeTileFlags(RUDOGrid& self, RUDOLuaCall& call) {
    int x, y;
    if (!RUDOGridNextCoord(call, x, y)) return;
    const uint32_t mask = call.Next(0u);
    if (!self.IsValidCoord(RUDOGridCoord(x - 1, y - 1))) return;
    self.SetTile(x - 1, y - 1, OP(self.GetTile(x - 1, y - 1), mask));
}
uint32_t GridFlagsOr(uint32_t t, uint32_t m) { return t | m; }
uint32_t GridFlagsClear(uint32_t t, uint32_t m) { return t & ~m; }
uint32_t GridFlagsXor(uint32_t t, uint32_t m) { return t ^ m; }

// The stream argument at position 2: none (and no result) when missing or
// of another class (reported as a bad cast).
RUDOStream* GridStreamArg(RUDOLuaCall& call) {
    if (call.NextType() != LUA_TUSERDATA) return nullptr;
    return call.NextObject<RUDOStream>();
}

}  // namespace

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(20, 20, 16, 16)   -- 20 x 20 cells of 16 units
/// grid:setTile(1, 1, 2)               -- column 1, row 1 (the bottom)
RUDO_LUA_FACE(RUDOGrid) {
    face.Methods({
        /// (x: number [1-based column], y: number [1-based row], mask: number = 0) -> nothing
        /// Clears these bits of a tile (flip and hide flags live in the high bits); outside the grid nothing changes.
        {"clearTileFlags", "UNNN", ChangeTileFlags<GridFlagsClear>},
        /// (tile: number = 1) -> nothing
        /// Sets every cell of the grid to this tile.
        {"fill", "UN", [](RUDOGrid& self, RUDOLuaCall& call) { self.Fill(call.Next(1u)); }},
        /// (x: number [1-based column], y: number [1-based row]) -> tile: number
        /// The tile of a cell (0 is empty). Row 1 is the bottom row in a y-up view.
        {"getTile", "UNN",
         [](RUDOGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             call.Return(self.GetTile(x - 1, y - 1));
         }},
        /// (x: number [1-based column], y: number [1-based row], mask: number = 0) -> flags: number
        /// The bits of a tile that the mask selects.
        {"getTileFlags", "UNNN",
         [](RUDOGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             const uint32_t mask = call.Next(0u);
             call.Return(self.GetTile(x - 1, y - 1) & mask);
         }},
        // Row 1 is the row at grid y 0: in a y-up view it is drawn at the bottom,
        // the rows counting upwards (in a y-down view the tiles come out upside down).
        /// (row: number [1-based] = 1, tile1: number, tile2: number, ...) -> nothing
        /// Sets a row's tiles from column 1 on. Row 1 is at grid y 0: in a y-up view it is drawn at the bottom, so a map written top line first goes in from the last row down.
        {"setRow", "UN",
         [](RUDOGrid& self, RUDOLuaCall& call) {
             const int top = call.GetTop();
             const uint32_t row = call.Next(1u);
             if (top < 3) return;
             const int32_t y = static_cast<int32_t>(row - 1u);
             for (int k = 0; k < top - 2 && k < self.mWidth; ++k) self.SetTile(k, y, call.Next(0u));
         }},
        /// (x: number [1-based column], y: number [1-based row], tile: number = 0) -> nothing
        /// Sets the tile of a cell: an index into the deck the grid prop draws (1-based; 0 empty).
        {"setTile", "UNNN",
         [](RUDOGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             self.SetTile(x - 1, y - 1, call.Next(0u));
         }},
        /// (x: number [1-based column], y: number [1-based row], mask: number = 0) -> nothing
        /// Sets these bits of a tile.
        {"setTileFlags", "UNNN", ChangeTileFlags<GridFlagsOr>},
        /// (stream: RUDOStream) -> bytes: number
        /// Reads every tile from a stream (as written by streamTilesOut); answers the bytes read, nothing without a stream.
        {"streamTilesIn", "UU",
         [](RUDOGrid& self, RUDOLuaCall& call) {
             if (RUDOStream* s = GridStreamArg(call)) call.Return(static_cast<double>(self.StreamTilesIn(*s)));
         }},
        /// (stream: RUDOStream) -> bytes: number
        /// Writes every tile to a stream; answers the bytes written, nothing without a stream.
        {"streamTilesOut", "UU",
         [](RUDOGrid& self, RUDOLuaCall& call) {
             if (RUDOStream* s = GridStreamArg(call)) call.Return(static_cast<double>(self.StreamTilesOut(*s)));
         }},
        /// (x: number [1-based column], y: number [1-based row], mask: number = 0) -> nothing
        /// Flips these bits of a tile.
        {"toggleTileFlags", "UNNN", ChangeTileFlags<GridFlagsXor>},
    });
}

// --- serialization ---------------------------------------------------------------------------

namespace {

// The most bytes base64 text of `length` characters can inflate to: its
// decoded bytes at deflate's greatest ratio (1032 to 1), and a margin of
// 1 MB (a quarter of a million tiles) for short or missing data.
uint64_t MostInflatedBytes(uint64_t length) { return ((length + 3) / 4 * 3 + 1024) * 1032; }

}  // namespace

void RUDOGrid::SerializeIn(RUDOLuaState& state, RUDODeserializer&) {
    const int32_t oldWidth = mWidth, oldHeight = mHeight;
    // The tiles of a refused size stay as they were.
    uint64_t count = ReadGridSpaceFields(state) ? uint64_t(mWidth) * uint64_t(mHeight) : mTiles.Size();
    lua_State* L = state;
    const int top = lua_gettop(L);
    const bool fields = top != 0 && state.IsTableOrUserData(top);
    if (fields) state.PushField(top, "mData");
    // The size is the save's word and the tiles come from its data, which
    // the writer makes for every cell. A save of a few bytes that claims
    // 2^28 cells would have the load allocate gigabytes of zeros: a size of
    // more cells than the data could inflate to (with a margin, so that a
    // save whose data is short or missing still gets its size) is refused
    // as a size past the limit is.
    const size_t dataLength = fields && lua_type(L, -1) == LUA_TSTRING ? lua_objlen(L, -1) : 0;
    if (count > mTiles.Size() && count * 4 > MostInflatedBytes(dataLength)) {
        RUDOLogReporter::LogF(&state, LOG_ERROR,
                              "Stored grid size %d x %d refused: its tile data holds at most %llu cells\n", mWidth,
                              mHeight, static_cast<unsigned long long>(MostInflatedBytes(dataLength) / 4));
        mWidth = oldWidth;
        mHeight = oldHeight;
        count = mTiles.Size();
    }
    // Keep the first tiles, new ones 0.
    mTiles.ResizeAndFill(count, 0u);
    if (!fields) return;
    if (lua_type(L, -1) == LUA_TSTRING && mTiles.Size() > 0) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        JBString data(text, length);
        // Inflate into scratch first: data that does not inflate leaves the tiles alone.
        std::vector<uint32_t> scratch(mTiles.Size());
        const uint64_t inflated = data.Base64DecodeInflate(scratch.data(), scratch.size() * 4);
        const uint64_t bytes = inflated < scratch.size() * 4 ? inflated : scratch.size() * 4;
        if (bytes > 0) memcpy(mTiles.Data(), scratch.data(), bytes);
    }
    lua_pop(L, 1);
}

void RUDOGrid::SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    RUDOGridSpace::SerializeOut(state, serializer);
    if (lua_gettop(state) == 0 || !state.IsTableOrUserData(-1)) return;
    JBString data;
    data.DeflateBase64Encode(mTiles.Data(), mTiles.Size() * 4);
    state.SetField(-1, "mData", data.c_str());
}
