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

RUDO_LUA_FACE(PWInfluenceMap) {
    face.Constants({{"DECAY_LINEAR", PWInfluenceMap::DECAY_LINEAR},
                    {"DECAY_EXPONENTIAL", PWInfluenceMap::DECAY_EXPONENTIAL}});
    face.Methods({
        {"init", "UNN***",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             const uint32_t w = call.Next(0u), h = call.Next(0u), mode = call.Next(0u);
             const float decay = call.Next(0.5f), fifth = call.Next(0.8f);
             if (!self.Init(w, h, mode, decay, fifth))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "Influence map size %u x %u refused\n", w, h);
         }},
        {"clearMap", "U",
         [](PWInfluenceMap& self, RUDOLuaCall&) {
             self.Fill(self.mValuesA, 0);
             self.Fill(self.mValuesB, 0);
         }},
        {"clearConstant", "U",
         [](PWInfluenceMap& self, RUDOLuaCall&) { self.Fill(self.mConstants, PWInfluenceMap::NO_CONSTANT); }},
        {"clearDiffusion", "U", [](PWInfluenceMap& self, RUDOLuaCall&) { self.Fill(self.mDiffusion, 1); }},
        {"update", "U", [](PWInfluenceMap& self, RUDOLuaCall&) { self.Update(); }},
        {"getCell", "UNN",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             const int c = call.Next(1), r = call.Next(1);
             call.Return(self.GetCell(int32_t(int64_t(c) - 1), int32_t(int64_t(r) - 1)));
         }},
        {"setCell", "UNNN",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(0.0f);
             if (inside) self.Current()[i] = v;
         }},
        {"addCell", "UNNN",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(0.0f);
             if (inside) self.Current()[i] += v;
         }},
        {"setCellDiffusion", "UNN*",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(1.0f);
             if (inside) self.mDiffusion[i] = v;
         }},
        {"setConstant", "UNN*",
         [](PWInfluenceMap& self, RUDOLuaCall& call) {
             uint64_t i;
             const bool inside = InfluenceCell(self, call, i);
             const float v = call.Next(PWInfluenceMap::NO_CONSTANT);
             if (inside) self.mConstants[i] = v;
         }},
        {"setEpsilon", "UN", [](PWInfluenceMap& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(0.0f); }},
    });
}

RUDO_LUA_FACE(PWInfluenceMapWalker) {
    using W = PWInfluenceMapWalker;
    face.Methods({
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
        {"setMap", "UNU***",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             PWInfluenceMap* map = nullptr;
             if (call.NextType() == LUA_TUSERDATA) map = call.NextObject<PWInfluenceMap>();
             else call.Skip();
             const float weight = call.Next(1.0f), offset = call.Next(0.0f), scale = call.Next(1.0f);
             if (index < 1 || index > self.mConfigs.size()) return;
             PWInfluenceMapWalkerConfig& k = self.mConfigs[index - 1];
             k.map.Set(&self, map);
             k.weight = weight;
             k.offset = offset;
             k.scale = scale;
         }},
        {"setLoc", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t c = call.Next(1u), r = call.Next(1u);
             self.mCol = int32_t(c - 1u);
             self.mRow = int32_t(r - 1u);
         }},
        {"getLoc", "U",
         [](W& self, RUDOLuaCall& call) { call.Return(double(self.mCol) + 1, double(self.mRow) + 1); }},
        {"addLoc", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const int dc = call.Next(0), dr = call.Next(0);
             self.mCol = int32_t(uint32_t(self.mCol) + uint32_t(dc));
             self.mRow = int32_t(uint32_t(self.mRow) + uint32_t(dr));
         }},
        {"calcScore", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t c = call.Next(1u), r = call.Next(1u);
             call.Return(self.Score(int32_t(c - 1u), int32_t(r - 1u)));
         }},
        {"getVector", "UNN",
         [](W& self, RUDOLuaCall& call) {
             const uint32_t c = call.Next(1u), r = call.Next(1u);
             int32_t dc, dr;
             self.BestDirection(int32_t(c - 1u), int32_t(r - 1u), dc, dr);
             call.Return(dc, dr);
         }},
        {"updateStep", "U",
         [](W& self, RUDOLuaCall&) {
             int32_t dc, dr;
             self.BestDirection(self.mCol, self.mRow, dc, dr);
             self.mCol = int32_t(uint32_t(self.mCol) + uint32_t(dc));
             self.mRow = int32_t(uint32_t(self.mRow) + uint32_t(dr));
         }},
        {"setEpsilon", "UN", [](W& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(0.0f); }},
    });
}
