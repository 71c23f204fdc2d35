// Script face of the path grid. Cells are 1-based column and row; a cell
// index is column + row x width + 1 with 0-based column and row.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/PWPathGrid.h"

namespace {

// A 1-based column and row read as unsigned, as the 0-based cell.
RUDOGridCoord PathGridCell(RUDOLuaCall& call) {
    const uint32_t x = call.Next(1u), y = call.Next(1u);
    return RUDOGridCoord(int32_t(x - 1u), int32_t(y - 1u));
}

}  // namespace

RUDO_LUA_FACE(PWPathGrid) {
    face.Methods({
        {"init", "UNNNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const uint32_t w = call.Next(0u), h = call.Next(0u);
             const float cw = call.Next(0.0f), ch = call.Next(0.0f);
             if (!self.Init(w, h, cw, ch))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Path grid size %u x %u refused: a grid holds at most %llu cells\n",
                                       w, h, static_cast<unsigned long long>(RUDOGridSpace::MAX_CELLS));
         }},
        {"registerTileType", "UNN*",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const uint32_t code = call.Next(0u), pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             self.RegisterTileType(code, pass, team);
         }},
        {"setDefaultPassFlags", "UN",
         [](PWPathGrid& self, RUDOLuaCall& call) { self.mDefaultPass = call.Next(0x0FFFFFFFu); }},
        {"setDefaultTeamFlags", "UN",
         [](PWPathGrid& self, RUDOLuaCall& call) { self.mDefaultTeam = call.Next(0x0FFFFFFFu); }},
        {"setTile", "UNNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             call.Return(uint32_t(self.SetTile(c.x, c.y, call.Next(0u))));
         }},
        {"getTile", "UNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             call.Return(self.GetCode(c.x, c.y));
         }},
        {"getSectionId", "UNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             call.Return(uint32_t(self.GetSectionId(c.x, c.y)));
         }},
        {"getCodeGrid", "U",
         [](PWPathGrid& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetCodeGrid())); }},
        {"getSectionGrid", "U",
         [](PWPathGrid& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetSectionGrid())); }},
        {"isTileBlocked", "UNN**",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             const uint32_t pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             call.Return(self.IsBlocked(c.x, c.y, pass, team));
         }},
        {"isReachable", "UNNNN***",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord a = PathGridCell(call), b = PathGridCell(call);
             const uint32_t pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             const bool adjacent = call.Next(false);
             call.Return(self.IsReachable(a.x, a.y, b.x, b.y, pass, team, adjacent));
         }},
        {"isSeeable", "UNNNN**",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord a = PathGridCell(call), b = PathGridCell(call);
             const uint32_t pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             call.Return(self.IsSeeable(a.x, a.y, b.x, b.y, pass, team));
         }},
        {"getSeeableCells", "UNNN**",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const int x = call.Next(1), y = call.Next(1), radius = call.Next(3);
             const uint32_t pass = call.Next(0u), team = call.Next(0u);
             const std::vector<int32_t> cells =
                 self.GetSeeableCells(int32_t(int64_t(x) - 1), int32_t(int64_t(y) - 1), radius, pass, team);
             lua_createtable(call, int(cells.size()), 0);
             for (size_t i = 0; i < cells.size(); ++i) {
                 lua_pushnumber(call, double(cells[i]) + 1);
                 lua_rawseti(call, -2, int(i + 1));
             }
             call.Returned(1);
         }},
    });
}
