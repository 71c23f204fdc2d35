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

/// local paths = PWPathGrid.new()
/// paths:init(20, 15, 16, 16)         -- 20 x 15 cells of 16 world units, all walls (code 0)
/// paths:registerTileType(1, 1)       -- code 1 is ground of pass flag 1 (unregistered codes block)
/// paths:setTile(2, 2, 1)             -- column 2, row 2
/// paths:setTile(3, 2, 1)
/// local reachable = paths:isReachable(2, 2, 3, 2)
RUDO_LUA_FACE(PWPathGrid) {
    face.Methods({
        /// (width: number [cells] = 0, height: number [cells] = 0, cellWidth: number [world units] = 0, cellHeight: number = 0) -> nothing
        /// Sizes the code and section grids and fills them with walls (code 0); a size beyond the grids' cell limit is refused with a report.
        {"init", "UNNNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const uint32_t w = call.Next(0u), h = call.Next(0u);
             const float cw = call.Next(0.0f), ch = call.Next(0.0f);
             if (!self.Init(w, h, cw, ch))
                 RUDOLogReporter::LogF(&call, LOG_ERROR,
                                       "Path grid size %u x %u refused: a grid holds at most %llu cells\n", w, h,
                                       static_cast<unsigned long long>(RUDOGridSpace::MAX_CELLS));
         }},
        /// (code: number = 0, pass: number = default pass flags, team: number = default team flags) -> nothing
        /// The pass and team flags that regions of this tile code take; register before setting tiles, since regions
        /// already made keep their flags. Regions of a code never registered have pass flags 0: no walker passes them.
        {"registerTileType", "UNN*",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const uint32_t code = call.Next(0u), pass = call.Next(self.mDefaultPass),
                            team = call.Next(self.mDefaultTeam);
             self.RegisterTileType(code, pass, team);
         }},
        /// (flags: number = 0x0FFFFFFF) -> nothing
        /// The pass flags queries and registerTileType use when given none (0xFFFFFFFF before this call).
        {"setDefaultPassFlags", "UN",
         [](PWPathGrid& self, RUDOLuaCall& call) { self.mDefaultPass = call.Next(0x0FFFFFFFu); }},
        /// (flags: number = 0x0FFFFFFF) -> nothing
        /// The team flags queries and registerTileType use when given none (0xFFFFFFFF before this call).
        {"setDefaultTeamFlags", "UN",
         [](PWPathGrid& self, RUDOLuaCall& call) { self.mDefaultTeam = call.Next(0x0FFFFFFFu); }},
        /// (column: number = 1, row: number = 1, code: number = 0) -> section: number
        /// Sets a cell's tile code (0 is a wall) and updates the connected regions; answers the cell's region id afterwards (0 for a wall).
        {"setTile", "UNNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             call.Return(uint32_t(self.SetTile(c.x, c.y, call.Next(0u))));
         }},
        /// (column: number = 1, row: number = 1) -> code: number
        /// The cell's tile code; 0 for walls and outside the grid.
        {"getTile", "UNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             call.Return(self.GetCode(c.x, c.y));
         }},
        /// (column: number = 1, row: number = 1) -> section: number
        /// The id of the connected region of equal codes that holds the cell; 0 for walls and outside.
        {"getSectionId", "UNN",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             call.Return(uint32_t(self.GetSectionId(c.x, c.y)));
         }},
        /// () -> grid: RUDOGrid
        /// The grid of tile codes (show it on a grid prop, or search it: a finder given this path grid walks it).
        {"getCodeGrid", "U",
         [](PWPathGrid& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetCodeGrid())); }},
        /// () -> grid: RUDOGrid
        /// The grid of region ids, one per cell.
        {"getSectionGrid", "U",
         [](PWPathGrid& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetSectionGrid())); }},
        /// (column: number = 1, row: number = 1, pass: number = default, team: number = default) -> blocked: boolean
        /// Whether the cell is a wall, or its region's flags share no bit with `pass` or with `team`.
        {"isTileBlocked", "UNN**",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord c = PathGridCell(call);
             const uint32_t pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             call.Return(self.IsBlocked(c.x, c.y, pass, team));
         }},
        /// (fromColumn: number = 1, fromRow: number = 1, toColumn: number = 1, toRow: number = 1, pass: number = default, team: number = default, adjacent: boolean = false) -> reachable: boolean
        /// Whether a walker with these flags can get from one cell to the other through open regions; with `adjacent` a blocked target counts when a cell next to it can be reached.
        {"isReachable", "UNNNN***",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord a = PathGridCell(call), b = PathGridCell(call);
             const uint32_t pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             const bool adjacent = call.Next(false);
             call.Return(self.IsReachable(a.x, a.y, b.x, b.y, pass, team, adjacent));
         }},
        /// (fromColumn: number = 1, fromRow: number = 1, toColumn: number = 1, toRow: number = 1, pass: number = default, team: number = default) -> seen: boolean
        /// Whether the line between the two cells passes only cells open for these flags (a diagonal gap between two walls blocks it).
        {"isSeeable", "UNNNN**",
         [](PWPathGrid& self, RUDOLuaCall& call) {
             const RUDOGridCoord a = PathGridCell(call), b = PathGridCell(call);
             const uint32_t pass = call.Next(self.mDefaultPass), team = call.Next(self.mDefaultTeam);
             call.Return(self.IsSeeable(a.x, a.y, b.x, b.y, pass, team));
         }},
        /// (column: number = 1, row: number = 1, radius: number [cells] = 3, pass: number = 0, team: number = 0) -> cells: table
        /// The cell indices (column + row × width + 1, 0-based column and row) within `radius` that the cell sees, column by column; pass and team default to 0 here, which sees only the cell itself.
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
