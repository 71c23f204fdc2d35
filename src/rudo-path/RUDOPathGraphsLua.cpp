// Script faces of the grid and vector path graphs.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/RUDOGridPathGraph.h"
#include "rudo-path/RUDOVecPathGraph.h"

/// local grid = RUDOGrid.new()
/// grid:initRectGrid(8, 8, 16, 16)
/// grid:fill(1)                       -- tile 0 would be a wall
/// local graph = RUDOGridPathGraph.new()
/// graph:setGrid(grid)                -- a node per cell, its id the cell address
/// -- finder:setGraph(graph) searches it
RUDO_LUA_FACE(RUDOGridPathGraph) {
    face.Constants({
        /// setHeuristic: the straight-line distance between cell centres (the default).
        {"EUCLIDEAN_DISTANCE", RUDOGridPathGraph::EUCLIDEAN_DISTANCE},
        /// setHeuristic: horizontal plus vertical steps.
        {"MANHATTAN_DISTANCE", RUDOGridPathGraph::MANHATTAN_DISTANCE},
        /// setHeuristic: diagonal steps first, then straight ones.
        {"DIAGONAL_DISTANCE", RUDOGridPathGraph::DIAGONAL_DISTANCE},
        /// setFlags bit: a grid search steps only to the side, up and down, never diagonally.
        {"NO_DIAGONALS", RUDOGridPathGraph::NO_DIAGONALS},
    });
    face.Methods({
        /// (grid: RUDOGrid or nil) -> nothing
        /// The grid to search: each cell is a node whose id is its cell address; cells of tile 0 (or hidden) are walls, and the grid never wraps here.
        {"setGrid", "U*",
         [](RUDOGridPathGraph& self, RUDOLuaCall& call) {
             self.SetGrid(call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOGrid>() : nullptr);
         }},
    });
}

namespace {

// A 1-based node index checked against the count (reported when outside).
bool VecNodeIndex(RUDOVecPathGraph& self, RUDOLuaCall& call, uint32_t& index) {
    index = call.Next(1u) - 1u;
    return RUDOLogReporter::CheckIndex(index, self.GetNodeCount(), &call);
}

}  // namespace

/// local graph = RUDOVecPathGraph.new()
/// graph:reserveNodes(2)
/// graph:setNode(1, 0, 0)             -- world units
/// graph:setNode(2, 100, 0)
/// graph:setNeighbors(1, 2)           -- linked both ways; the step costs their distance
/// -- finder:setGraph(graph); finder:init(1, 2)
RUDO_LUA_FACE(RUDOVecPathGraph) {
    face.Methods({
        /// (a: number, b: number) -> linked: boolean
        /// Whether nodes a and b (1-based) are linked; an index outside the nodes is reported and answers nothing.
        {"areNeighbors", "UNN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t a, b;
             if (!VecNodeIndex(self, call, a) || !VecNodeIndex(self, call, b)) return;
             call.Return(self.AreNeighbors(a, b));
         }},
        /// (index: number) -> x, y, z: number [world units]
        /// Where the node (1-based) lies; an index outside the nodes is reported and answers nothing.
        {"getNode", "UN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t i;
             if (VecNodeIndex(self, call, i)) call.Return(self.GetNode(i));
         }},
        /// () -> count: number
        /// How many nodes the graph holds.
        {"getNodeCount", "U", [](RUDOVecPathGraph& self, RUDOLuaCall& call) { call.Return(self.GetNodeCount()); }},
        /// (count: number = 0 [at most 8192]) -> nothing
        /// Sets the number of nodes (those kept keep their places, new ones sit at the origin) and clears every link; a count out of range is refused, one that cannot be allocated reported.
        {"reserveNodes", "UN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOVecPathGraph::MAX_NODES, "count") && !self.ReserveNodes(count))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "reserveNodes: %u path nodes could not be allocated\n", count);
         }},
        /// (a: number, b: number, linked: boolean = true) -> nothing
        /// Links nodes a and b (1-based) both ways, or unlinks them with false; a step costs the straight distance between them.
        {"setNeighbors", "UNN*",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t a, b;
             if (!VecNodeIndex(self, call, a) || !VecNodeIndex(self, call, b)) return;
             self.SetNeighbors(a, b, call.Next(true));
         }},
        /// (index: number, x: number [world units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Places the node (1-based); an index outside the nodes is reported.
        {"setNode", "UN***",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t i;
             if (!VecNodeIndex(self, call, i)) return;
             const float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             JBMetaVec3D<float> p;
             p.Init(x, y, z);
             self.SetNode(i, p);
         }},
    });
}
