// Script faces of the path and its stepper.
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-anim/RUDOPathStepper.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local path = RUDOPath.new()
/// path:reserve(4)                    -- one segment: 3 points a segment, plus 1
/// path:setPoint(1, 0, 0)             -- on the path
/// path:setPoint(2, 30, 50)           -- handles
/// path:setPoint(3, 70, 50)
/// path:setPoint(4, 100, 0)           -- on the path
/// path:bless()                       -- measures it; do it after setting the points
RUDO_LUA_FACE(RUDOPath) {
    face.Methods({
        /// () -> nothing
        /// Measures the path after its points are set; the stepper and getLength use what the last bless measured.
        {"bless", "U", [](RUDOPath& self, RUDOLuaCall&) { self.Bless(); }},
        /// (t: number = 0) -> x: number, y: number
        /// The point at t from 0 (start) to 1 (end), spread evenly over the segments whatever their lengths.
        {"evaluate", "U*", [](RUDOPath& self, RUDOLuaCall& call) { call.Return(self.Evaluate(call.Next(0.0f))); }},
        /// () -> length: number
        /// The path's length as the last bless measured it.
        {"getLength", "U", [](RUDOPath& self, RUDOLuaCall& call) { call.Return(self.mLength); }},
        /// (count: number = 0) -> nothing
        /// Makes room for this many control points (3 per segment plus 1), keeping those that fit; a count beyond the
        /// limit is refused with an error.
        {"reserve", "U*",
         [](RUDOPath& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOPath::kMaxPoints, "count")) self.Reserve(count);
         }},
        /// (index: number = 1, x: number = 0, y: number = 0) -> nothing
        /// Places control point n (1-based): points 1, 4, 7 ... are on the path, those between are Bezier handles.
        {"setPoint", "U***",
         [](RUDOPath& self, RUDOLuaCall& call) {
             uint64_t index = ZeroBased(call.Next(1.0));
             float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SetPoint(Index32(index), x, y);
         }},
        /// (flatness: number = 0.125, degrees: number = 15) -> nothing
        /// How finely bless flattens the curves: the largest distance from the curve and the largest bend between
        /// pieces.
        {"setThresholds", "U**",
         [](RUDOPath& self, RUDOLuaCall& call) {
             self.mFlatness = call.Next(0.125f);
             self.mAngle = call.Next(15.0f);
         }},
    });
}

/// local path = RUDOPath.new()
/// path:reserve(4)
/// path:setPoint(1, 0, 0) path:setPoint(2, 30, 50) path:setPoint(3, 70, 50) path:setPoint(4, 100, 0)
/// path:bless()
/// local stepper = RUDOPathStepper.new()
/// stepper:start(path, 10)            -- a point every 10 units along it
/// while stepper:more() do local x, y = stepper:next() end
RUDO_LUA_FACE(RUDOPathStepper) {
    face.Methods({
        /// (path: RUDOPath, step: number = 1) -> nothing
        /// Starts walking the blessed path in steps of this length (a step of 0 or less gives a single point).
        {"start", "U**",
         [](RUDOPathStepper& self, RUDOLuaCall& call) {
             RUDOPath* path = call.NextObject<RUDOPath>();
             float step = call.Next(1.0f);
             if (path) self.Start(path, step);
         }},
        /// () -> more: boolean
        /// Whether next has another point.
        {"more", "U", [](RUDOPathStepper& self, RUDOLuaCall& call) { call.Return(self.More()); }},
        /// () -> x: number, y: number
        /// The next point along the path, one step further.
        {"next", "U", [](RUDOPathStepper& self, RUDOLuaCall& call) { call.Return(self.Next()); }},
        /// () -> length: number
        /// The length of the path being walked.
        {"getLength", "U", [](RUDOPathStepper& self, RUDOLuaCall& call) { call.Return(self.mPathLength); }},
    });
}
