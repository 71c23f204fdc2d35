// Script face of the miasma field: cells by 1-based column and row, the
// target list and the settings table.
#include "kesp-miasma/DQMiasmaFieldRenderer.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The zero-based key of the next two arguments (1-based column and row);
// false (reported) for a number that is no column or row of 32 bits.
bool MiasmaKeyArgs(RUDOLuaCall& call, DQMiasmaCellKey& key) {
    int32_t column, row;
    if (!call.NextInt(column, INT32_MIN + 1ll, INT32_MAX, "column", 1) ||
        !call.NextInt(row, INT32_MIN + 1ll, INT32_MAX, "row", 1))
        return false;
    key = {column - 1, row - 1};
    return true;
}

// One 1-based column or row as zero-based; false (reported) outside 32 bits.
bool MiasmaLineArg(RUDOLuaCall& call, const char* what, int32_t& line) {
    if (!call.NextInt(line, INT32_MIN + 1ll, INT32_MAX, what, 1)) return false;
    --line;
    return true;
}

// A number field of the table at `index` replaces the setting; anything
// else keeps it.
void MiasmaParam(RUDOLuaCall& call, int index, const char* name, float& setting) {
    lua_getfield(call, index, name);
    if (lua_type(call, -1) == LUA_TNUMBER) setting = static_cast<float>(lua_tonumber(call, -1));
    lua_pop(call, 1);
}

// setParam's table: each field present as a number replaces its setting.
// Read before the settings are stored under the lock: reading a field may
// run script code (a metatable's __index) that calls the field.
void MiasmaParams(RUDOLuaCall& call, int table, DQMiasmaFieldRenderer::Params& p) {
    MiasmaParam(call, table, "CellWidth", p.cellWidth);
    MiasmaParam(call, table, "CellHeight", p.cellHeight);
    MiasmaParam(call, table, "Density", p.density);
    MiasmaParam(call, table, "ReactionRangeMin", p.reactionRangeMin);
    MiasmaParam(call, table, "ReactionRangeMax", p.reactionRangeMax);
    MiasmaParam(call, table, "CleanFadeSpeed", p.cleanFadeSpeed);
    MiasmaParam(call, table, "MinCellStrength", p.minCellStrength);
}

// Spores per cell follow the density: a density beyond the limit (or none
// a number can say) is refused.
void MiasmaDensityRefused(RUDOLuaCall& call, float density) {
    RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: Density %g refused: a number from 0 to %g expected\n",
                          call.CalledName(), static_cast<double>(density),
                          static_cast<double>(DQMiasmaFieldRenderer::kMaxDensity));
}

}  // namespace

/// local player = RUDOGraphicsProp.new()
/// local field = DQMiasmaFieldRenderer.new()
/// field:setParam({ CellWidth = 32, CellHeight = 32, Density = 2 })
/// field:setCell(1, 1, 1)           -- column 1, row 1 turns to miasma
/// field:reserveTargets(1)
/// field:setTarget(1, player)       -- fires EVENT_ENTER_MIASMA and EVENT_EXIT_MIASMA for it
RUDO_LUA_FACE(DQMiasmaFieldRenderer) {
    using T = DQMiasmaFieldRenderer;
    face.Constants({
        /// Event: a target walked into a live cell; listener(field, target).
        {"EVENT_ENTER_MIASMA", T::EVENT_ENTER_MIASMA},
        /// Event: a target left the live cells; listener(field, target).
        {"EVENT_EXIT_MIASMA", T::EVENT_EXIT_MIASMA},
    });
    face.Methods({
        /// (column: number, row: number, duration: number = 1) -> nothing
        /// Dims a live cell for a while, as if cleared: it fades and stops counting for targets until (duration + 1) /
        /// CleanFadeSpeed seconds have passed on the started field, then shows again unless it was set to 0 or removed
        /// meanwhile. Column and row are 1-based.
        {"cleanCell", "UNN*",
         [](T& self, RUDOLuaCall& call) {
             DQMiasmaCellKey key;
             if (MiasmaKeyArgs(call, key)) self.CleanCell(key, call.Next(1.0f));
         }},
        /// (column: number, row: number) -> value: number
        /// The value of the cell (1-based column and row); nothing when there is no cell there.
        {"getCell", "UNN",
         [](T& self, RUDOLuaCall& call) {
             int32_t value = 0;
             DQMiasmaCellKey key;
             if (MiasmaKeyArgs(call, key) && self.GetCellValue(key, value)) call.Return(static_cast<double>(value));
         }},
        /// (column: number, row: number, lock: boolean = true) -> nothing
        /// Keeps setCell from changing the cell's value (making the cell when there is none).
        {"lockCell", "UNN*",
         [](T& self, RUDOLuaCall& call) {
             DQMiasmaCellKey key;
             if (MiasmaKeyArgs(call, key)) self.LockCell(key, call.Next(true));
         }},
        /// () -> nothing
        /// Accepted and ignored: the field needs no rebuild.
        {"rebuild", "U", [](T&, RUDOLuaCall&) {}},
        /// (column: number, row: number) -> nothing
        /// Removes the cell and its spores.
        {"removeCell", "UNN",
         [](T& self, RUDOLuaCall& call) {
             DQMiasmaCellKey key;
             if (MiasmaKeyArgs(call, key)) self.RemoveCell(key);
         }},
        /// (column: number) -> nothing
        /// Removes every cell of the column (1-based).
        {"removeCol", "UN",
         [](T& self, RUDOLuaCall& call) {
             int32_t column;
             if (MiasmaLineArg(call, "column", column)) self.RemoveCol(column);
         }},
        /// (row: number) -> nothing
        /// Removes every cell of the row (1-based).
        {"removeRow", "UN",
         [](T& self, RUDOLuaCall& call) {
             int32_t row;
             if (MiasmaLineArg(call, "row", row)) self.RemoveRow(row);
         }},
        /// (count: number) -> nothing
        /// Makes room for this many targets (setTarget); a count beyond the limit is refused with an error.
        {"reserveTargets", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::kMaxTargets, "count")) self.ReserveTargets(count);
         }},
        /// (column: number, row: number, value: number = 1, delay: number [seconds] = 0) -> nothing
        /// Sets the cell's value (above 0: miasma) and grows new spores, 2 to 5 per unit of Density, after the delay;
        /// also stops a running clean. A locked cell or an unchanged value keeps its spores. Column and row are
        /// 1-based; cells are CellWidth by CellHeight units of the prop's space.
        {"setCell", "UNNN*",
         [](T& self, RUDOLuaCall& call) {
             DQMiasmaCellKey key;
             if (!MiasmaKeyArgs(call, key)) return;
             const int32_t value = call.Next(int32_t{1});
             self.SetCell(key, value, call.Next(0.0f));
         }},
        /// (settings: table) -> nothing
        /// Changes the settings named in the table (others keep theirs): CellWidth and CellHeight (50), Density (1,
        /// from 0 to 256), ReactionRangeMin and ReactionRangeMax (50 and 100: how near a target must be for spores to
        /// react), CleanFadeSpeed (0.25) and MinCellStrength (0). A Density out of range refuses the whole table with
        /// an error. Set them before making cells.
        {"setParam", "U*",
         [](T& self, RUDOLuaCall& call) {
             const int table = call.Position();
             if (lua_type(call, table) != LUA_TTABLE) return;
             // Read first, then stored under the lock (see MiasmaParams); a
             // density SetParams refuses refuses the table with it.
             T::Params p = self.GetParams();
             MiasmaParams(call, table, p);
             if (!self.SetParams(p)) MiasmaDensityRefused(call, p.density);
         }},
        /// (index: number = 1, target: RUDOTransformBase) -> nothing
        /// Follows this object (a player) as target n (1-based, within reserveTargets): spores near it react, and the
        /// field fires EVENT_ENTER_MIASMA and EVENT_EXIT_MIASMA for it while started. A target cannot be removed this
        /// way.
        {"setTarget", "UNU",
         [](T& self, RUDOLuaCall& call) {
             // 0 and negative indices wrap to large ones and are ignored.
             const uint32_t index = static_cast<uint32_t>(call.Next(int32_t{1})) - 1u;
             // Absent or not a userdata: a target cannot be cleared this way.
             if (call.NextType() != LUA_TUSERDATA) return;
             RUDOTransformBase* transform = call.NextObject<RUDOTransformBase>();
             if (transform) self.SetTarget(index, transform);
         }},
    });
}
