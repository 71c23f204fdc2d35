// Script face of the fancy grid. Palette slots are 0-based in scripts too.
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-grid/RUDOGridLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOColor.h"

namespace {

// With at most two arguments left: one packed value; with three or more:
// r, g, b, a floats packed to RGBA.
uint32_t ReadFancyColor(RUDOLuaCall& call) {
    const int left = call.GetTop() - call.Position() + 1;
    if (left <= 2) return call.Next(0u);
    const uint32_t packed = call.GetColor32(call.Position(), 0, 0, 0, 0);
    call.Skip(4);
    return packed;
}

}  // namespace

/// local grid = RUDOFancyGrid.new()
/// grid:initRectGrid(10, 10, 16, 16)
/// grid:fill(1)
/// grid:setColor(1, 1, 1, 0, 0, 1)    -- column 1, row 1 drawn red; the others stay white
RUDO_LUA_FACE(RUDOFancyGrid) {
    face.Methods({
        /// (color: integer = 0) -> nothing, or (r: number = 0, g: number = 0, b: number = 0, a: number = 0) -> nothing
        /// Gives every cell this colour: a packed RGBA value (red in the lowest byte) or a palette slot when the grid has a palette, or four numbers packed to RGBA. The grid prop multiplies its colour by each cell's.
        {"fillColor", "U****", [](RUDOFancyGrid& self, RUDOLuaCall& call) { self.FillColor(ReadFancyColor(call)); }},
        /// (x: integer [1-based] = 1, y: integer [1-based] = 1) -> color: integer
        /// A cell's colour value (packed RGBA, or the palette slot); a cell never coloured since the grid was sized (or its slot width changed) reads 0xFFFFFFFF (opaque white), or slot 0 with a palette; 0 outside the grid, 0xFFFFFFFF while the grid has no colours (after reservePalette(0), until it is sized again).
        {"getColor", "UNN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             uint32_t v = 0;
             if (self.IsValidCoord(RUDOGridCoord(x - 1, y - 1)))
                 v = self.GetColorValue(static_cast<uint32_t>(self.GetCellAddr(x - 1, y - 1)));
             call.Return(v);
         }},
        /// (slot: integer [0-based] = 1) -> color: RUDOColor or nil
        /// The colour node in a palette slot (slots count from 0, unlike cells); nil for an empty slot or one beyond the palette.
        {"getPaletteColor", "UN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             RUDOColor* c = self.GetPaletteColor(call.Next(1u));
             if (c) call.Return(static_cast<RUDOLuaObject*>(c));
             else call.ReturnNil();
         }},
        /// (size: integer = 0) -> nothing
        /// Gives the grid a palette of `size` empty slots, so cell colours are slot numbers whose RUDOColor nodes (animatable) colour them; cell colours are lost when the slot width changes. 0 goes back to packed colours. A size over the limit is refused with a report.
        {"reservePalette", "UN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             uint32_t size;
             if (call.NextCount(size, RUDOFancyGrid::kMaxPalette, "size")) self.ReservePalette(size);
         }},
        /// (x: integer [1-based] = 1, y: integer [1-based] = 1, color: integer = 0) -> nothing, or (x: integer, y: integer, r: number = 0, g: number = 0, b: number = 0, a: number = 0) -> nothing
        /// Sets a cell's colour (packed RGBA, a palette slot, or four numbers packed to RGBA); a cell outside the grid is ignored.
        {"setColor", "U******",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             const uint32_t value = ReadFancyColor(call);
             if (self.IsValidCoord(RUDOGridCoord(x - 1, y - 1)))
                 self.SetColorValue(static_cast<uint32_t>(self.GetCellAddr(x - 1, y - 1)), value);
         }},
        /// (row: integer [1-based] = 1, color: integer...) -> nothing
        /// Sets the colours of a row's cells from the left, one value each (packed RGBA or palette slots); values past the row's end are ignored.
        {"setColorRow", "UN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             const int top = call.GetTop();
             const uint32_t row = call.Next(1u);
             if (top < 3) return;
             std::vector<uint32_t> values;
             for (int k = 0; k < top - 2 && k < self.mWidth; ++k) values.push_back(call.Next(0u));
             self.SetColorRow(static_cast<int32_t>(row - 1u), values);
         }},
        /// (slot: integer [0-based] = 1, color: RUDOColor = nil) -> nothing
        /// Puts a colour node into a palette slot (slots count from 0); nil empties it, a slot beyond the palette is ignored.
        {"setPaletteColor", "U*",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             const uint32_t slot = call.Next(1u);
             RUDOColor* c = call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOColor>() : nullptr;
             self.SetPaletteColor(slot, c);
         }},
    });
}
