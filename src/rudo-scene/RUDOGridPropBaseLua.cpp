// Script face of the grid prop base: the grid (which scripts can replace
// but not clear) and the grid scale.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOGridPropBase.h"

RUDO_LUA_FACE(RUDOGridPropBase) {
    using T = RUDOGridPropBase;
    face.Methods({
        /// () -> grid: RUDOGrid or nothing
        /// The grid the prop draws.
        {"getGrid", "U",
         [](T& self, RUDOLuaCall& call) {
             if (self.GetGrid()) call.Return(self.GetGrid());
         }},
        /// (grid: RUDOGrid) -> nothing
        /// The tile grid the prop draws, each cell with its deck item; nil keeps the grid (it cannot be cleared), another class is reported.
        {"setGrid", "U*",
         [](T& self, RUDOLuaCall& call) {
             // A grid of another class is reported; nil or nothing keeps the grid.
             RUDOGrid* grid = call.NextObject<RUDOGrid>();
             if (!grid) return;
             self.SetGrid(grid);
             self.ScheduleUpdate();
         }},
        /// (xScale: number = 1, yScale: number = 1) -> nothing
        /// Stores a grid scale and updates the prop; nothing draws differently by it (kept for scripts that set it).
        {"setGridScale", "U**",
         [](T& self, RUDOLuaCall& call) {
             self.mGridScale.x = call.Next(1.0f);
             self.mGridScale.y = call.Next(1.0f);
             self.ScheduleUpdate();
         }},
    });
}
