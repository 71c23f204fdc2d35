// Script faces of the influence map and its walker. Cells are 1-based.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/PWInfluenceMap.h"

namespace {

// Column and row (1-based, default 1) as a 0-based cell index, or false
// outside the map.
bool InfluenceCell(PWInfluenceMap& self, RUDOLuaCall& call, uint64_t& index) {
    const int c = call.Next(1), r = call.Next(1);
    const int32_t c0 = int32_t(int64_t(c) - 1), r0 = int32_t(int64_t(r) - 1);
    if (!self.IsCell(c0, r0)) return false;
    index = self.Index(c0, r0);
    return true;
}

}  // namespace

/// local danger = PWInfluenceMap.new()
/// danger:init(32, 32)                -- cells
/// danger:setConstant(10, 10, 1)      -- a source that holds 1 through updates
/// danger:update()                    -- spreads the values one step (call it each step)
RUDO_LUA_FACE(PWInfluenceMap) {
    face.Constants({
        /// init decay mode: linear (stored; updates fade the same way in either mode).
        {"DECAY_LINEAR", PWInfluenceMap::DECAY_LINEAR},
        /// init decay mode: exponential (stored; updates fade the same way in either mode).
        {"DECAY_EXPONENTIAL", PWInfluenceMap::DECAY_EXPONENTIAL},
    });
    face.Methods({
        /// (width: number [cells] = 0, height: number [cells] = 0, mode: number = DECAY_LINEAR, decay: number = 0.5, fifth: number = 0.8) -> nothing
        /// Sizes the map and resets it: values 0, no constants, every diffusion 1; each update multiplies the spread values by `decay`. A size that cannot be held is refused with a report.
        {"init", "UNN***",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             const uint32_t w = call.Next(0u), h = call.Next(0u), mode = call.Next(0u);
             const float decay = call.Next(0.5f), fifth = call.Next(0.8f);
             if (!self.Init(w, h, mode, decay, fifth))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Influence map size %u x %u refused\n", w, h);
         }},
        /// () -> nothing
        /// Sets every value to 0 (constants and diffusion stay).
        {"clearMap", "U",
         [](PWInfluenceMap& self, RUDOLuaCall&) {
             self.Fill(self.mValuesA, 0);
             self.Fill(self.mValuesB, 0);
         }},
        /// () -> nothing
        /// Removes every cell's constant.
        {"clearConstant", "U",
         [](PWInfluenceMap& self, RUDOLuaCall&) { self.Fill(self.mConstants, PWInfluenceMap::NO_CONSTANT); }},
        /// () -> nothing
        /// Sets every cell's diffusion back to 1.
        {"clearDiffusion", "U", [](PWInfluenceMap& self, RUDOLuaCall&) { self.Fill(self.mDiffusion, 1); }},
        /// () -> nothing
        /// Advances the field one step: each inner cell takes half its own value and an eighth of each neighbour's (scaled by the neighbour's diffusion), times the decay; constants hold, border cells are never updated, and a result within epsilon of 0 is not written.
        {"update", "U", [](PWInfluenceMap& self, RUDOLuaCall&) { self.Update(); }},
        /// (column: number = 1, row: number = 1) -> value: number
        /// The cell's constant when it has one, else its current value; 0 outside the map.
        {"getCell", "UNN",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             const int c = call.Next(1), r = call.Next(1);
             call.Return(self.GetCell(int32_t(int64_t(c) - 1), int32_t(int64_t(r) - 1)));
         }},
        /// (column: number = 1, row: number = 1, value: number = 0) -> nothing
        /// Sets the cell's current value (spread by the next update); outside the map nothing happens.
        {"setCell", "UNNN",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(0.0f);
             if (inside) self.Current()[i] = v;
         }},
        /// (column: number = 1, row: number = 1, value: number = 0) -> nothing
        /// Adds to the cell's current value; outside the map nothing happens.
        {"addCell", "UNNN",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(0.0f);
             if (inside) self.Current()[i] += v;
         }},
        /// (column: number = 1, row: number = 1, factor: number = 1) -> nothing
        /// How much of this cell's value its neighbours take in at each update (0 makes it a wall to influence).
        {"setCellDiffusion", "UNN*",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(1.0f);
             if (inside) self.mDiffusion[i] = v;
         }},
        /// (column: number = 1, row: number = 1, value: number = none) -> nothing
        /// Makes the cell a source that holds `value` through updates; without a value the constant is removed.
        {"setConstant", "UNN*",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(PWInfluenceMap::NO_CONSTANT);
             if (inside) self.mConstants[i] = v;
         }},
        /// (epsilon: number = 0) -> nothing
        /// Update results no further from 0 than this are not written (the cell keeps what that buffer held).
        {"setEpsilon", "UN", [](PWInfluenceMap& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(0.0f); }},
    });
}

/// local food = PWInfluenceMap.new()
/// food:init(32, 32)                  -- cells; its sources come from setConstant
/// local walker = PWInfluenceMapWalker.new()
/// walker:reserve(1)                  -- it blends one map
/// walker:setMap(1, food)
/// walker:setLoc(5, 5)
/// walker:updateStep()                -- one cell towards the best-scoring neighbour
RUDO_LUA_FACE(PWInfluenceMapWalker) {
    using W = PWInfluenceMapWalker;
    face.Methods({
        /// (count: number = 0) -> nothing
        /// Sets how many maps the walker blends (setMap fills each); those kept keep their maps, a count out of range is refused.
        {"reserve", "UN",
         [](W& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, W::MAX_CONFIGS, "count")) return;
             while (self.mConfigs.size() > count) {
                 self.mConfigs.back().map.Set(&self, nullptr);
                 self.mConfigs.pop_back();
             }
             self.mConfigs.resize(count);
         }},
        /// (index: number = 1, map: PWInfluenceMap, weight: number = 1, offset: number = 0, scale: number = 1) -> nothing
        /// Sets blended map `index` (1-based, within reserve's count): a cell scores (value + offset) × weight × scale, summed over maps and divided by the weights' sum.
        {"setMap", "UNU***",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             PWInfluenceMap* map = nullptr;
             if (call.NextType() == LUA_TUSERDATA) map = call.NextObject<PWInfluenceMap>();
             else call.Skip();
             const float weight = call.Next(1.0f), offset = call.Next(0.0f), scale = call.Next(1.0f);
             // Index 0 wraps to the largest, which names no configuration.
             self.SetMap(uint64_t(index) - 1, map, weight, offset, scale);
         }},
        /// (column: number = 1, row: number = 1) -> nothing
        /// Puts the walker on that cell.
        {"setLoc", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t c = call.Next(1u), r = call.Next(1u);
             self.mCol = int32_t(c - 1u);
             self.mRow = int32_t(r - 1u);
         }},
        /// () -> column, row: number
        /// The walker's cell (1-based).
        {"getLoc", "U", [](W& self, RUDOLuaCall& call) { call.Return(double(self.mCol) + 1, double(self.mRow) + 1); }},
        /// (columns: number = 0, rows: number = 0) -> nothing
        /// Moves the walker by whole cells (not kept within any map).
        {"addLoc", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const int dc = call.Next(0), dr = call.Next(0);
             self.mCol = int32_t(uint32_t(self.mCol) + uint32_t(dc));
             self.mRow = int32_t(uint32_t(self.mRow) + uint32_t(dr));
         }},
        /// (column: number = 1, row: number = 1) -> score: number
        /// The cell's blended score; cells on a map's border or outside it add nothing but their weight.
        {"calcScore", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t c = call.Next(1u), r = call.Next(1u);
             call.Return(self.Score(int32_t(c - 1u), int32_t(r - 1u)));
         }},
        /// (column: number = 1, row: number = 1) -> dColumn, dRow: number
        /// The step (each -1, 0 or 1) towards the best-scoring of the cell and its eight neighbours (diagonals count 0.707 of their score); (0, 0) on a flat field.
        {"getVector", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t c = call.Next(1u), r = call.Next(1u);
             int32_t dc, dr;
             self.BestDirection(int32_t(c - 1u), int32_t(r - 1u), dc, dr);
             call.Return(dc, dr);
         }},
        /// () -> nothing
        /// Moves the walker one cell towards the best-scoring neighbour (as getVector at its cell).
        {"updateStep", "U",
         [](W& self, RUDOLuaCall&) {
             int32_t dc, dr;
             self.BestDirection(self.mCol, self.mRow, dc, dr);
             self.mCol = int32_t(uint32_t(self.mCol) + uint32_t(dc));
             self.mRow = int32_t(uint32_t(self.mRow) + uint32_t(dr));
         }},
        /// (epsilon: number = 0) -> nothing
        /// Stored for the walker; no step reads it.
        {"setEpsilon", "UN", [](W& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(0.0f); }},
    });
}
