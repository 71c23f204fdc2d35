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
constexpr uint64_t kMaxTerrainFloats = uint64_t(1) << 24;

}  // namespace

RUDO_LUA_FACE(RUDOPathFinder) {
    face.Methods({
        {"findPath", "U*", [](RUDOPathFinder& self, RUDOLuaCall& call) { call.Return(self.RunSearch(call.Next(-1))); }},
        {"getGraph", "U",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             if (RUDOPathGraph* g = self.GetGraph()) call.Return(static_cast<RUDOLuaObject*>(g));
         }},
        {"getPathEntry", "UN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             if (index >= 1 && index <= self.GetPathSize()) call.Return(self.GetPathEntry(index - 1) + 1);
         }},
        {"getPathSize", "U", [](RUDOPathFinder& self, RUDOLuaCall& call) { call.Return(self.GetPathSize()); }},
        {"init", "UNN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             // Node ids are 1-based (0 names no node); one no node can have
             // is refused.
             int32_t start, target;
             if (!call.NextInt(start, 0, INT32_MAX, "start", 1) || !call.NextInt(target, 0, INT32_MAX, "target", 1))
                 return;
             self.Init(start - 1, target - 1);
         }},
        {"reserveTerrainWeights", "UN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, kMaxTerrainWeights, "count"))
                 self.mWeights.ResizeAndFill(count, RUDOPathWeight{});
         }},
        {"setFlags", "U*", [](RUDOPathFinder& self, RUDOLuaCall& call) { self.mFlags = call.Next(0u); }},
        {"setGraph", "U*",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             self.SetGraph(nullptr);
             RUDOLuaObject* object = call.GetLuaObject<RUDOLuaObject>(call.Position(), false);
             if (!object) return;
             if (RUDOGrid* grid = AsType<RUDOGrid>(object)) {
                 JBStrongPtr<RUDOGridPathGraph> graph(new RUDOGridPathGraph());
                 graph->SetGrid(grid);
                 self.SetGraph(graph.Get());
             } else if (RUDOPathGraph* graph = AsType<RUDOPathGraph>(object)) {
                 self.SetGraph(graph);
             }
         }},
        {"setHeuristic", "U*", [](RUDOPathFinder& self, RUDOLuaCall& call) { self.mHeuristic = call.Next(0u); }},
        {"setTerrainDeck", "U",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             RUDOPathTerrainDeck* deck =
                 call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOPathTerrainDeck>() : nullptr;
             self.SetTerrainDeck(deck);
         }},
        {"setTerrainMask", "U*",
         [](RUDOPathFinder& self, RUDOLuaCall& call) { self.mTerrainMask = call.Next(0xFFFFFFFFu); }},
        {"setTerrainWeight", "UNNN",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const float change = call.Next(0.0f), mean = call.Next(0.0f);
             if (index >= 1 && index <= self.mWeights.Size()) self.mWeights[index - 1] = RUDOPathWeight{change, mean};
         }},
        {"setWeight", "U**",
         [](RUDOPathFinder& self, RUDOLuaCall& call) {
             self.mGWeight = call.Next(1.0f);
             self.mHWeight = call.Next(1.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOPathTerrainDeck) {
    face.Methods({
        {"getMask", "UN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             if (index >= 1 && index <= self.mMasks.Size()) call.Return(self.mMasks[index - 1]);
         }},
        {"getTerrainVec", "UN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const float* v = self.GetVector(call.Next(1u));
             if (!v) return;
             lua_checkstack(call, int(std::min<uint32_t>(self.mVectorSize, 8000)) + 1);
             for (uint32_t i = 0; i < self.mVectorSize && i < 8000; ++i) call.Return(v[i]);
         }},
        {"reserve", "UN*",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             uint32_t size, vectorSize;
             if (!call.NextCount(size, kMaxTerrainFloats, "size") ||
                 !call.NextCount(vectorSize, kMaxTerrainFloats, "vector size"))
                 return;
             if (uint64_t(size) * vectorSize > kMaxTerrainFloats) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Terrain deck of %u x %u refused: at most %llu values\n", size,
                                       vectorSize, static_cast<unsigned long long>(kMaxTerrainFloats));
                 return;
             }
             self.Reserve(size, vectorSize);
         }},
        {"setMask", "UNN",
         [](RUDOPathTerrainDeck& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const int mask = call.Next(0);
             if (index >= 1 && index <= self.mMasks.Size()) self.mMasks[index - 1] = static_cast<uint32_t>(mask);
         }},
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
