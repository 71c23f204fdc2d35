// Script face of the miasma tilemap tool.
#include "kesp-fx/DQMiasmaTilemapTool.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQMiasmaTilemapTool) {
    using T = DQMiasmaTilemapTool;
    face.Methods({
        {"fillCircle", "UNNN",
         [](T&, RUDOLuaCall& call) {
             // Read as the filling will take them; nothing is filled yet.
             (void)call.Next(0.0f);
             (void)call.Next(0.0f);
             (void)call.Next(1u);
         }},
        {"getMesh", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetMesh()); }},
        {"setTargetGrid", "UU",
         [](T& self, RUDOLuaCall& call) {
             // Anything but a grid leaves the tool without one.
             self.SetTargetGrid(call.NextObject<RUDOGrid>());
         }},
        {"updateMesh", "U", [](T&, RUDOLuaCall&) {}},
    });
}
