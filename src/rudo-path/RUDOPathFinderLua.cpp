// Script faces of the path finder and the terrain deck. Node ids, path
// entries and terrain indices are 1-based.
#include "jb-core/JBStrongPtr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/RUDOGridPathGraph.h"
#include "rudo-path/RUDOPathFinder.h"

namespace {

// Terrain weights beyond this many are refused (each is a float pair).
constexpr uint32_t kMaxTerrainWeights = 1u << 20;
// A terrain deck holds at most this many indices and this many floats.
constexpr uint64_t kMaxTerrainFloats = RUDOPathTerrainDeck::kMaxFloats;

}  // namespace

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(4, 1, 16, 16)
/// for col = 1, 4 do grid:setTile(col, 1, 1) end
/// local finder = RUDOPathFinder.new()
/// finder:setGraph(grid)
/// finder:init(grid:getCellAddr(1, 1), grid:getCellAddr(4, 1))
/// while finder:findPath() do end   -- true while unfinished
RUDO_LUA_FACE(RUDOPathFinder) {
    face.Methods({
        /// (iterations: number = -1) -> searching: boolean
        /// Runs the search for at most `iterations` node expansions (0 or below: to the end); true while it is unfinished, false once it is done, found or not (getPathSize tells: 0 is no path). Needs setGraph and init first.
        {"findPath", "U*",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             const int32_t budget = call.Next(-1);
             if (const char* missing = self.TakeMissingSetup())
                 RUDOLogReporter::LogF(call.GetLuaState(), LOG_WARNING, "%s", missing);
             call.Return(self.RunSearch(budget));
         }},
        /// () -> graph: RUDOPathGraph or nothing
        /// The graph searched (a grid given to setGraph shows as the RUDOGridPathGraph made round it).
        {"getGraph", "U",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             if (RUDOPathGraph* g = self.GetGraph()) call.Return(static_cast<RUDOLuaObject*>(g));
         }},
        /// (index: number = 1) -> node: number or nothing
        /// The node id (1-based; for a grid graph the cell address, as grid:getCellAddr gives) at 1-based place `index` of the path, start first; nothing outside 1..getPathSize.
        {"getPathEntry", "UN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             if (index >= 1 && index <= self.GetPathSize()) call.Return(self.GetPathEntry(index - 1) + 1);
         }},
        /// () -> count: number
        /// How many nodes the found path holds, start and target included; 0 until a search has found one.
        {"getPathSize", "U", [](RUDOPathFinder& self, RUDOLuaCall& call) { call.Return(self.GetPathSize()); }},
        /// (start: number = 1, target: number = 1) -> nothing
        /// Sets the start and target node ids (1-based; a grid graph's ids are cell addresses) and resets the search; a negative or fractional id is refused.
        {"init", "UNN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             // Node ids are 1-based (0 names no node); one no node can have
             // is refused.
             int32_t start, target;
             if (!call.NextInt(start, 0, INT32_MAX, "start", 1) || !call.NextInt(target, 0, INT32_MAX, "target", 1))
                 return;
             self.Init(start - 1, target - 1);
         }},
        /// (count: number = 0 [at most 1048576]) -> nothing
        /// Makes `count` terrain weights, one per component of the terrain deck's vectors (setTerrainWeight fills them); a count out of range is refused.
        {"reserveTerrainWeights", "UN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, kMaxTerrainWeights, "count"))
                 self.mWeights.ResizeAndFill(count, RUDOPathWeight{});
         }},
        /// (flags: number = 0) -> nothing
        /// Search flags the graph reads: RUDOGridPathGraph.NO_DIAGONALS keeps a grid search to straight steps (without it paths cut diagonally past wall corners).
        {"setFlags", "U*", [](RUDOPathFinder& self, RUDOLuaCall& call) { self.mFlags = call.Next(0u); }},
        /// (graph: RUDOPathGraph or RUDOGrid) -> nothing
        /// The graph to search: a path graph, or a grid (wrapped in a new RUDOGridPathGraph whose cells of tile 0 are walls); anything else leaves no graph.
        {"setGraph", "U*",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             self.SetGraph(nullptr);
             RUDOLuaObject* object = call.GetLuaObject<RUDOLuaObject>(call.Position(), false);
             if (!object) return;
             if (RUDOGrid* grid = AsType<RUDOGrid>(object)) self.SetGridGraph(grid);
             else if (RUDOPathGraph* graph = AsType<RUDOPathGraph>(object)) self.SetGraph(graph);
         }},
        /// (heuristic: number = RUDOGridPathGraph.EUCLIDEAN_DISTANCE) -> nothing
        /// How a grid graph estimates the distance left: a RUDOGridPathGraph _DISTANCE constant.
        {"setHeuristic", "U*", [](RUDOPathFinder& self, RUDOLuaCall& call) { self.mHeuristic = call.Next(0u); }},
        /// (deck: RUDOPathTerrainDeck or nil) -> nothing
        /// Terrain rules by tile value: its masks (against setTerrainMask) make tiles passable or not, its vectors price steps through setTerrainWeight; nil removes them (another object is reported and counts as nil).
        {"setTerrainDeck", "U*",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             RUDOPathTerrainDeck* deck =
                 call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOPathTerrainDeck>() : nullptr;
             self.SetTerrainDeck(deck);
         }},
        /// (mask: number = 0xFFFFFFFF) -> nothing
        /// A tile is passable when this mask shares a bit with its terrain deck mask (every non-empty tile without a deck).
        {"setTerrainMask", "U*",
         [](RUDOPathFinder& self, RUDOLuaCall& call) { self.mTerrainMask = call.Next(0xFFFFFFFFu); }},
        /// (index: number = 1, change: number = 0, mean: number = 0) -> nothing
        /// Weights of terrain vector component `index` (1-based): `change` prices rising from one tile's value to the next, `mean` the average value crossed, both per unit of step length; outside the reserved weights nothing happens.
        {"setTerrainWeight", "UNNN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const float change = call.Next(0.0f), mean = call.Next(0.0f);
             if (index >= 1 && index <= self.mWeights.Size()) self.mWeights[index - 1] = RUDOPathWeight{change, mean};
         }},
        /// (g: number = 1, h: number = 1) -> nothing
        /// Factors on the cost travelled (g) and the distance estimate (h): a larger h searches faster but may miss the cheapest path.
        {"setWeight", "U**",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             self.mGWeight = call.Next(1.0f);
             self.mHWeight = call.Next(1.0f);
         }},
    });
}

/// local terrain = RUDOPathTerrainDeck.new()
/// terrain:reserve(2)                 -- tile values 1 and 2
/// terrain:setMask(1, 1)              -- floor
/// terrain:setMask(2, 0)              -- no bit in common with any mask: impassable
/// -- finder:setTerrainDeck(terrain); finder:setTerrainMask(1)
RUDO_LUA_FACE(RUDOPathTerrainDeck) {
    face.Methods({
        /// (index: number = 1) -> mask: number or nothing
        /// The passability mask of terrain index `index` (a tile's 1-based deck index); nothing outside the reserved size.
        {"getMask", "UN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             if (index >= 1 && index <= self.mMasks.Size()) call.Return(self.mMasks[index - 1]);
         }},
        /// (index: number = 1) -> value: number, ... (one per vector component)
        /// The terrain vector of that terrain index (at most 8000 values); nothing outside the reserved size.
        {"getTerrainVec", "UN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const float* v = self.GetVector(call.Next(1u));
             if (!v) return;
             lua_checkstack(call, int(std::min<uint32_t>(self.mVectorSize, 8000)) + 1);
             for (uint32_t i = 0; i < self.mVectorSize && i < 8000; ++i) call.Return(v[i]);
         }},
        /// (size: number = 0, vectorSize: number = 0) -> nothing
        /// Makes `size` terrain indices, each with mask 0xFFFFFFFF and a vector of `vectorSize` zeros (earlier values are lost); more than 16777216 values in all is refused.
        {"reserve", "UN*",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             uint32_t size, vectorSize;
             if (!call.NextCount(size, kMaxTerrainFloats, "size") ||
                 !call.NextCount(vectorSize, kMaxTerrainFloats, "vector size"))
                 return;
             if (!self.Reserve(size, vectorSize))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Terrain deck of %u x %u refused: at most %llu values\n", size,
                                       vectorSize, static_cast<unsigned long long>(kMaxTerrainFloats));
         }},
        /// (index: number = 1, mask: number = 0) -> nothing
        /// Sets the passability mask of that terrain index; outside the reserved size nothing happens.
        {"setMask", "UNN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const int mask = call.Next(0);
             if (index >= 1 && index <= self.mMasks.Size()) self.mMasks[index - 1] = static_cast<uint32_t>(mask);
         }},
        /// (index: number = 1, v1: number = 0, v2: number = 0, ...) -> nothing
        /// Sets the first components of that terrain index's vector from the numbers given (all to 0 when only the index is missing too); outside the reserved size nothing happens.
        {"setTerrainVec", "UN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const int top = call.GetTop();
             const uint32_t index = call.Next(1u);
             if (index < 1 || index > self.mDeckSize || self.mVectorSize == 0) return;
             const uint32_t given = top >= 2 ? uint32_t(top - 2) : self.mVectorSize;
             const uint32_t count = std::min(self.mVectorSize, given);
             float* v = self.mVectors.Data() + uint64_t(index - 1) * self.mVectorSize;
             for (uint32_t i = 0; i < count; ++i) v[i] = call.Next(0.0f);
         }},
    });
}
