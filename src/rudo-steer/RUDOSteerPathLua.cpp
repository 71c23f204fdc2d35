// Script faces of the steering paths: the queries every path answers, and
// filling a line path point by point (indices from 1).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerPath.h"

RUDO_LUA_FACE(RUDOSteerPath) {
    using P = RUDOSteerPath;
    face.Methods({
        {"isLoop", "U", [](P& self, RUDOLuaCall& call) { call.Return(self.IsLoop()); }},
        {"getLength", "U", [](P& self, RUDOLuaCall& call) { call.Return(self.GetLength()); }},
        {"findNearestPoint", "U***",
         [](P& self, RUDOLuaCall& call) {
             float distance = 0.0f;
             JBMetaVec3D<float> p = self.FindNearestPoint(call.GetVec3D(2, 0.0f), distance);
             call.Return(p.x, p.y, p.z, distance);
         }},
        {"findPointOnPath", "UN",
         [](P& self, RUDOLuaCall& call) {
             JBMetaVec3D<float> p = self.FindPointOnPath(call.Next(0.0f));
             call.Return(p.x, p.y, p.z);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerLinePath) {
    using L = RUDOSteerLinePath;
    face.Methods({
        {"reservePoints", "UN",
         [](L& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, L::kMaxPoints, "count")) self.ReservePoints(count);
         }},
        {"setLoop", "UB", [](L& self, RUDOLuaCall& call) { self.SetLoop(call.Next(true)); }},
        {"setPoint", "UN***",
         [](L& self, RUDOLuaCall& call) {
             uint32_t index = call.Next(1u);
             self.SetPoint(index - 1u, call.GetVec3D(3, 0.0f));  // index 0 wraps to no point
         }},
    });
}
