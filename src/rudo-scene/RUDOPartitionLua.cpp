// The partition's script face: levels and plane, and the queries, which
// sort their results and return the hulls one result each.
#include <cmath>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"
#include "rudo-scene/RUDOSceneNumbers.h"

namespace {

struct RUDOPartitionSortArgs {
    uint32_t mode;
    float sx, sy, sz, sp;
    uint32_t interfaceMask, queryMask;
};

RUDOPartitionSortArgs RUDOPartitionReadSortArgs(RUDOLuaCall& call, uint32_t defaultMode) {
    RUDOPartitionSortArgs a;
    a.mode = RUDOSceneToU32(call.Next(static_cast<double>(defaultMode)));
    a.sx = call.Next(0.0f);
    a.sy = call.Next(0.0f);
    a.sz = call.Next(0.0f);
    a.sp = call.Next(1.0f);
    a.interfaceMask = RUDOSceneToU32(call.Next(-1.0));
    a.queryMask = RUDOSceneToU32(call.Next(-1.0));
    return a;
}

// Sorts what the gather found and returns the hulls.
void RUDOPartitionReturnSorted(RUDOLuaCall& call, RUDOPartitionResultBuffer& buffer, const RUDOPartitionSortArgs& a,
                               const char* method) {
    if (buffer.GetCount() == 0) return;
    buffer.GenerateKeys(a.mode, a.sx, a.sy, a.sz, a.sp);
    buffer.Sort(a.mode);
    int pushed = buffer.PushHulls(call);
    if (pushed == 0)
        RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %u hulls are more results than one call can return\n", method,
                              buffer.GetCount());
    call.Returned(pushed);
}

// A direction of length 0 cannot be normalised: false.
bool RUDOPartitionNormalise(JBMetaVec3D<float>& d) {
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f)) return false;
    d.x /= length;
    d.y /= length;
    d.z /= length;
    return true;
}

RUDOPartitionResultHandle RUDOPartitionBuffer() { return RUDOPartitionResultMgr::Affirm()->Acquire(); }

}  // namespace

RUDO_LUA_FACE(RUDOPartition) {
    using T = RUDOPartition;
    using V3 = JBMetaVec3D<float>;
    face.Constants({{"PLANE_XY", T::PLANE_XY}, {"PLANE_XZ", T::PLANE_XZ}, {"PLANE_YZ", T::PLANE_YZ}});
    face.Methods({
        {"clear", "U", [](T& self, RUDOLuaCall&) { self.Clear(); }},
        {"getInterfaceMask", "U",
         [](T& self, RUDOLuaCall& call) {
             uint32_t typeID = RUDOSceneToU32(call.Next(0.0));
             call.Return(static_cast<double>(typeID == 0 ? 0xFFFFFFFFu : self.GetInterfaceMask(typeID)));
         }},
        {"reserveLevels", "U",
         [](T& self, RUDOLuaCall& call) { self.ReserveLevels(RUDOSceneToU32(call.Next(0.0))); }},
        {"setLevel", "U",
         [](T& self, RUDOLuaCall& call) {
             uint32_t number = RUDOSceneToU32(call.Next(1.0));
             float cellSize = call.Next(1.0f);
             uint32_t width = RUDOSceneToU32(call.Next(0.0)), height = RUDOSceneToU32(call.Next(0.0));
             if (!self.SetLevel(number, cellSize, width, height))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "setLevel: level %u is not reserved (%u levels)\n", number,
                                       self.GetLevelCount());
         }},
        {"setPlane", "U", [](T& self, RUDOLuaCall& call) { self.SetPlane(RUDOSceneToU32(call.Next(0.0))); }},
        {"hullForPoint", "UNN",
         [](T& self, RUDOLuaCall& call) {
             V3 p = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_PRIORITY_ASCENDING);
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             if (self.GatherHullsForPoint(*buffer, p, a.interfaceMask, a.queryMask) == 0) return;
             buffer->GenerateKeys(a.mode, a.sx, a.sy, a.sz, a.sp);
             call.Return(buffer->FindBest());
         }},
        {"hullForRay", "UNN",
         [](T& self, RUDOLuaCall& call) {
             V3 origin = call.Next(V3{0, 0, 0}), dir = call.Next(V3{0, 0, 0});
             uint32_t interfaceMask = RUDOSceneToU32(call.Next(-1.0)), queryMask = RUDOSceneToU32(call.Next(-1.0));
             if (!RUDOPartitionNormalise(dir)) return;
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             if (self.GatherHullsForRay(*buffer, origin, dir, interfaceMask, queryMask) == 0) return;
             call.Return(buffer->FindBest());
         }},
        {"hullList", "U",
         [](T& self, RUDOLuaCall& call) {
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             self.GatherHulls(*buffer, a.interfaceMask, a.queryMask);
             RUDOPartitionReturnSorted(call, *buffer, a, "hullList");
         }},
        {"hullListForBox", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             V3 lo = call.Next(V3{0, 0, 0}), hi = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             JBBox box;
             box.mMin = lo;
             box.mMax = hi;
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             self.GatherHullsInBox(*buffer, box, a.interfaceMask, a.queryMask);
             RUDOPartitionReturnSorted(call, *buffer, a, "hullListForBox");
         }},
        {"hullListForPoint", "UNN",
         [](T& self, RUDOLuaCall& call) {
             V3 p = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             self.GatherHullsForPoint(*buffer, p, a.interfaceMask, a.queryMask);
             RUDOPartitionReturnSorted(call, *buffer, a, "hullListForPoint");
         }},
        {"hullListForRay", "UNN",
         [](T& self, RUDOLuaCall& call) {
             V3 origin = call.Next(V3{0, 0, 0}), dir = call.Next(V3{0, 0, 0});
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
             if (!RUDOPartitionNormalise(dir)) return;
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             self.GatherHullsForRay(*buffer, origin, dir, a.interfaceMask, a.queryMask);
             RUDOPartitionReturnSorted(call, *buffer, a, "hullListForRay");
         }},
        {"hullListForRect", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             RUDOPartitionSortArgs a = RUDOPartitionReadSortArgs(call, RUDOPartitionResultBuffer::SORT_NONE);
             RUDOPartitionResultHandle buffer = RUDOPartitionBuffer();
             self.GatherHullsInRect(*buffer, JBMetaRect<float>{x0, x1, y0, y1}, a.interfaceMask, a.queryMask);
             RUDOPartitionReturnSorted(call, *buffer, a, "hullListForRect");
         }},
    });
}
