// Script faces of the steering paths: the queries every path answers, and
// filling a line path point by point (indices from 1).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerPath.h"

RUDO_LUA_FACE(RUDOSteerPath) {
    using P = RUDOSteerPath;
    face.Methods({
        /// () -> loop: boolean
        /// Whether the path closes back to its first point.
        {"isLoop", "U", [](P& self, RUDOLuaCall& call) { call.Return(self.IsLoop()); }},
        /// () -> length: number [world units]
        /// The length along the whole path, the closing segment of a loop included.
        {"getLength", "U", [](P& self, RUDOLuaCall& call) { call.Return(self.GetLength()); }},
        /// (x: number [world units] = 0, y: number = 0, z: number = 0) -> x, y, z: number, distance: number [world units]
        /// The point of the path nearest to (x, y, z) and its distance along the path from the start (what path following adds its offset to).
        {"findNearestPoint", "U***",
         [](P& self, RUDOLuaCall& call) {
             float distance = 0.0f;
             JBMetaVec3D<float> p = self.FindNearestPoint(call.GetVec3D(2, 0.0f), distance);
             call.Return(p.x, p.y, p.z, distance);
         }},
        /// (distance: number [world units] = 0) -> x, y, z: number
        /// The point `distance` along the path from its first point: a loop wraps the distance round, an open path clamps it to its ends.
        {"findPointOnPath", "UN",
         [](P& self, RUDOLuaCall& call) {
             JBMetaVec3D<float> p = self.FindPointOnPath(call.Next(0.0f));
             call.Return(p.x, p.y, p.z);
         }},
    });
}

/// local line = RUDOSteerLinePath.new()
/// line:reservePoints(3)
/// line:setPoint(1, 0, 0)             -- world units
/// line:setPoint(2, 100, 0)
/// line:setPoint(3, 100, 100)
/// -- follow:setup(line, 20) steers along it
RUDO_LUA_FACE(RUDOSteerLinePath) {
    using L = RUDOSteerLinePath;
    face.Methods({
        /// (count: number = 0) -> nothing
        /// Sets the number of points to fill with setPoint (at least two make a path); a count out of range is refused.
        {"reservePoints", "UN",
         [](L& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, L::kMaxPoints, "count")) self.ReservePoints(count);
         }},
        /// (loop: boolean = true) -> nothing
        /// Closes the path from its last point back to its first, or opens it with false (a new path is open).
        {"setLoop", "UB", [](L& self, RUDOLuaCall& call) { self.SetLoop(call.Next(true)); }},
        /// (index: number = 1, x: number [world units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Sets point `index` (1-based, within reservePoints' count; outside it nothing happens).
        {"setPoint", "UN***",
         [](L& self, RUDOLuaCall& call) {
             uint32_t index = call.Next(1u);
             self.SetPoint(index - 1u, call.GetVec3D(3, 0.0f));  // index 0 wraps to no point
         }},
    });
}
