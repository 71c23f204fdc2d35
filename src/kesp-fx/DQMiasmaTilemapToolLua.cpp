// Script face of the miasma tilemap tool.
#include "kesp-fx/DQMiasmaTilemapTool.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(16, 16, 32, 32)
/// local tool = DQMiasmaTilemapTool.new()
/// tool:setTargetGrid(grid)
/// local mesh = tool:getMesh()   -- for a prop; it stays empty for now
RUDO_LUA_FACE(DQMiasmaTilemapTool) {
    using T = DQMiasmaTilemapTool;
    face.Methods({
        /// (x: number = 0, y: number = 0, value: number = 1) -> nothing
        /// Accepted and ignored: the tool fills nothing yet.
        {"fillCircle", "UNNN",
         [](T&, RUDOLuaCall& call) {
             // Read as the filling will take them; nothing is filled yet.
             (void)call.Next(0.0f);
             (void)call.Next(0.0f);
             (void)call.Next(1u);
         }},
        /// () -> mesh: RUDOMesh
        /// The tool's mesh, to set on a prop; it stays empty and draws nothing.
        {"getMesh", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetMesh()); }},
        /// (grid: RUDOGrid) -> nothing
        /// The tile grid the tool is to work on; anything else leaves it without one.
        {"setTargetGrid", "UU",
         [](T& self, RUDOLuaCall& call) {
             // Anything but a grid leaves the tool without one.
             self.SetTargetGrid(call.NextObject<RUDOGrid>());
         }},
        /// () -> nothing
        /// Accepted and ignored: the mesh stays empty.
        {"updateMesh", "U", [](T&, RUDOLuaCall&) {}},
    });
}
