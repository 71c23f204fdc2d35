// Script face of the meta-tile deck: regions by 1-based cell and item
// numbers, the grid and the deck that draws the cells.
#include <cmath>

#include "rudo-deck/RUDOMetaTileDeck2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Cell numbers are kept well inside the 32-bit range, so that the sums a
// region is made of cannot overflow.
constexpr double kMetaTileFar = 1073741823.0;

int32_t MetaTileCell(double v) {
    if (!(v > -kMetaTileFar)) return v != v ? 0 : -static_cast<int32_t>(kMetaTileFar);
    if (v > kMetaTileFar) return static_cast<int32_t>(kMetaTileFar);
    return static_cast<int32_t>(std::trunc(v));
}

// A side length: negative reads as 0.
int32_t MetaTileSide(double v) { return MetaTileCell(std::fmax(v, 0.0)); }

}  // namespace

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(8, 8, 16, 16)
/// local blocks = RUDOMetaTileDeck2D.new()
/// blocks:setGrid(grid)
/// blocks:setDeck(RUDOTileDeck2D.new())   -- draws the grid's cells
/// blocks:reserveMetaTiles(1)
/// blocks:setMetaTile(1, 1, 1, 2, 2)      -- item 1: the 2 x 2 cells from column 1, row 1
RUDO_LUA_FACE(RUDOMetaTileDeck2D) {
    using T = RUDOMetaTileDeck2D;
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// Makes room for `count` meta tiles (items), keeping those set; new ones are empty. A count over the limit is refused with a report.
        {"reserveMetaTiles", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, T::kMaxMetaTiles, "count")) return;
             const uint64_t old = self.mMetaTiles.Size();
             // Out of memory leaves the meta tiles as they were.
             if (self.mMetaTiles.Resize(count) != 0) return;
             for (uint64_t i = old; i < count; ++i) self.mMetaTiles[i] = RUDOMetaTile();
         }},
        // No argument clears; a userdata of another class is reported and clears.
        /// (deck: RUDODeck = nil) -> nothing
        /// The deck that draws the grid's cells (a tile deck, usually); nil or another class clears it.
        {"setDeck", "U*", [](T& self, RUDOLuaCall& call) { self.SetDeck(call.NextObject<RUDODeck>()); }},
        /// (grid: RUDOGrid = nil) -> nothing
        /// The grid whose cells the meta tiles are cut from; its tile size places the cells.
        {"setGrid", "U*", [](T& self, RUDOLuaCall& call) { self.SetGrid(call.NextObject<RUDOGrid>()); }},
        /// (index: integer [1-based] = 1, xTile: integer [1-based] = 1, yTile: integer [1-based] = 1, width: integer [cells] = 0, height: integer [cells] = 0, xOff: number [model units] = 0, yOff: number = 0) -> nothing
        /// Makes an item draw the width x height cells of the grid from (xTile, yTile), its first cell placed at the offset; cells outside the grid wrap. An index outside the reserved items is ignored.
        {"setMetaTile", "UNNNNN**",
         [](T& self, RUDOLuaCall& call) {
             const double index = call.Next(1.0);
             const int32_t x = MetaTileCell(call.Next(1.0)) - 1, y = MetaTileCell(call.Next(1.0)) - 1;
             const int32_t width = MetaTileSide(call.Next(0.0)), height = MetaTileSide(call.Next(0.0));
             const float xOff = call.Next(0.0f), yOff = call.Next(0.0f);
             // Below 1, past the last (a fraction too) or NaN names no meta tile.
             if (index >= 1.0 && index <= static_cast<double>(self.mMetaTiles.Size()))
                 self.SetMetaTile(static_cast<uint64_t>(index) - 1u, x, y, width, height, xOff, yOff);
         }},
    });
}
