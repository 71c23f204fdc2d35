// Script face of the grid helper: class functions of the global
// "KESPGridHelper". Each takes the grid first; anything else there does
// nothing (a userdata that is no grid reports the bad cast).
#include "kesp-game/KESPGridHelper.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(20, 20, 16, 16)
/// KESPGridHelper.floodFill(grid, 1, 1, 3)   -- cell (1, 1) and the cells joined to it that hold the same become 3
/// KESPGridHelper.replace(grid, 3, 4)        -- every cell holding 3 now holds 4
RUDO_LUA_FACE(KESPGridHelper) {
    face.Functions({
        // The bounds are computed and kept by no one: scripts get nothing back.
        /// (grid: RUDOGrid) -> nothing
        /// Computes the box of cells holding a tile, but returns nothing and keeps nothing: no effect a script can see.
        {"computeBounds", "",
         [](RUDOLuaCall& call) {
             if (RUDOGrid* grid = call.NextObject<RUDOGrid>()) KESPGridHelper::ComputeBounds(*grid);
         }},
        /// (grid: RUDOGrid, x: number = 1, y: number = 1, value: number = 0) -> nothing
        /// Fills the cell (x, y) (1-based) and every cell joined to it through edges that holds the same value with the
        /// new value, as a paint bucket. Nothing for a cell outside the grid, a hidden one, or one already holding the
        /// value.
        {"floodFill", "",
         [](RUDOLuaCall& call) {
             RUDOGrid* grid = call.NextObject<RUDOGrid>();
             const uint32_t x = call.Next(1u), y = call.Next(1u), value = call.Next(0u);
             // Lua's 1-based cell; 0 and values past the grid reach the fill
             // as cells outside it.
             if (grid)
                 KESPGridHelper::FloodFill(*grid, static_cast<int32_t>(x - 1u), static_cast<int32_t>(y - 1u), value);
         }},
        /// (grid: RUDOGrid, from: number = 0, to: number = 0) -> nothing
        /// Changes every cell holding exactly "from" (all bits, flags included) to "to".
        {"replace", "",
         [](RUDOLuaCall& call) {
             RUDOGrid* grid = call.NextObject<RUDOGrid>();
             const uint32_t from = call.Next(0u), to = call.Next(0u);
             if (grid) KESPGridHelper::Replace(*grid, from, to);
         }},
    });
}
