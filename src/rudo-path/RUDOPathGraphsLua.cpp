// Script faces of the grid and vector path graphs.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-path/RUDOGridPathGraph.h"
#include "rudo-path/RUDOVecPathGraph.h"

RUDO_LUA_FACE(RUDOGridPathGraph) {
    face.Constants({
        {"EUCLIDEAN_DISTANCE", RUDOGridPathGraph::EUCLIDEAN_DISTANCE},
        {"MANHATTAN_DISTANCE", RUDOGridPathGraph::MANHATTAN_DISTANCE},
        {"DIAGONAL_DISTANCE", RUDOGridPathGraph::DIAGONAL_DISTANCE},
        {"NO_DIAGONALS", RUDOGridPathGraph::NO_DIAGONALS},
    });
    face.Methods({
        {"setGrid", "U",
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

RUDO_LUA_FACE(RUDOVecPathGraph) {
    face.Methods({
        {"areNeighbors", "UNN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t a, b;
             if (!VecNodeIndex(self, call, a) || !VecNodeIndex(self, call, b)) return;
             call.Return(self.AreNeighbors(a, b));
         }},
        {"getNode", "UN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t i;
             if (VecNodeIndex(self, call, i)) call.Return(self.GetNode(i));
         }},
        {"getNodeCount", "U", [](RUDOVecPathGraph& self, RUDOLuaCall& call) { call.Return(self.GetNodeCount()); }},
        {"reserveNodes", "UN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOVecPathGraph::MAX_NODES, "count") && !self.ReserveNodes(count))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "reserveNodes: %u path nodes could not be allocated\n", count);
         }},
        {"setNeighbors", "UNN",
         [](RUDOVecPathGraph& self, RUDOLuaCall& call) {
             uint32_t a, b;
             if (!VecNodeIndex(self, call, a) || !VecNodeIndex(self, call, b)) return;
             self.SetNeighbors(a, b, call.Next(true));
         }},
        {"setNode", "UN",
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
