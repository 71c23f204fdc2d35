// Script face of the trail deck: its ring, texture coordinates, pushes.
// Its "clear" empties the ribbon in place of the action's.
#include "rudo-deck/RUDOTrailDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A ribbon of more spans than a trail holds, refused with a report.
void TrailDeckSpansRefused(RUDOLuaCall& call, uint32_t points, uint32_t subdivisions) {
    RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %u points of %u subdivisions refused: at most %u spans\n",
                          call.CalledName(), points, subdivisions, RUDOTrailDeck::kMaxSpans);
}

}  // namespace

/// local trail = RUDOTrailDeck.new()
/// trail:init(32, 0.5)           -- 32 points, each lives half a second
/// trail:start()
/// trail:push(0, 0, 0, 16)       -- each step: the blade's hilt and tip
RUDO_LUA_FACE(RUDOTrailDeck) {
    using Self = RUDOTrailDeck;
    face.Methods({
        /// (points: integer = 10, lifetime: number [seconds] = 1, subdivisions: integer = 2) -> nothing
        /// Makes room for the ribbon (points x subdivisions spans) and starts it afresh; each push adds `subdivisions` smoothed spans, each living `lifetime` seconds. Start the deck as an action so its clock runs, or nothing expires. Too many spans are refused with a report.
        {"init", "UNN*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t points, subdivisions;
             float lifetime;
             if (!call.NextCount(points, Self::kMaxSpans, "points", 10) ||
                 !call.NextFinite(lifetime, "lifetime", 1.0f) ||
                 !call.NextCount(subdivisions, Self::kMaxSpans, "subdivisions", 2))
                 return;
             if (!self.Init(points, lifetime, subdivisions)) TrailDeckSpansRefused(call, points, subdivisions);
         }},
        // Read and without effect: the ribbon has no such parameters.
        /// (a: number = 10, b: number = 5) -> nothing
        /// Reads two numbers and changes nothing (kept so older scripts run).
        {"setParams", "UNN",
         [](Self&, RUDOLuaCall& call) {
             (void)call.Next(10.0f);
             (void)call.Next(5.0f);
         }},
        /// (uFirst: number = 0, vNewest: number = 0, uSecond: number = 1, vOldest: number = 1) -> nothing
        /// The texture coordinates: U across the ribbon (first edge to second edge), V along it (newest end to oldest).
        {"setUVRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             self.mUFirst = call.Next(0.0f);
             self.mVNewest = call.Next(0.0f);
             self.mUSecond = call.Next(1.0f);
             self.mVOldest = call.Next(1.0f);
         }},
        /// (x0: number [model units] = 0, y0: number = 0, x1: number = 1, y1: number = 1) -> nothing
        /// Adds the ribbon's two edge points at this moment (a blade's hilt and tip); the path between pushes is smoothed, so the ribbon shows from the fourth push on and lags one push behind.
        {"push", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const JBMetaVec2D<float> a = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             const JBMetaVec2D<float> b = call.Next(JBMetaVec2D<float>{1.0f, 1.0f});
             self.Push(a, b);
         }},
        /// () -> nothing
        /// Drops the oldest span.
        {"pop", "U", [](Self& self, RUDOLuaCall&) { self.Pop(); }},
        /// () -> nothing
        /// Empties the ribbon and restarts its clock (this deck's own clear, not the action's).
        {"clear", "U", [](Self& self, RUDOLuaCall&) { self.Clear(); }},
    });
}
