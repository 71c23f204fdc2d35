// Script faces of the spline path deck and of the wire deck.
#include <cmath>

#include "kesp-game/DQWireDeck.h"
#include "kesp-game/KESPCatmullRomPathDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local path = KESPCatmullRomPathDeck.new()
/// path:reserve(3)              -- room for three control points
/// path:setVert(1, 0, 0)
/// path:setVert(2, 50, 40)
/// path:setVert(3, 100, 0)
/// path:setSegment(8)           -- 8 straight pieces between two points: smoother
RUDO_LUA_FACE(KESPCatmullRomPathDeck) {
    using D = KESPCatmullRomPathDeck;
    face.Methods({
        /// (count: number) -> nothing
        /// Makes room for this many control points (set them with setVert); a count beyond the limit is refused with an
        /// error.
        {"reserve", "UN",
         [](D& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, D::kMaxVerts, "count")) self.Reserve(count);
         }},
        /// (width: number = 1) -> nothing
        /// The width the curve is drawn with (the wire's ribbon width); shows after the next change of the points.
        {"setPenWidth", "UN", [](D& self, RUDOLuaCall& call) { self.mPenWidth = call.Next(1.0f); }},
        /// (count: number = 2) -> nothing
        /// How many straight pieces each span between two control points is drawn with: more is smoother.
        {"setSegment", "UN", [](D& self, RUDOLuaCall& call) { self.SetSegments(call.Next(2u)); }},
        /// (tension: number = 0.5) -> nothing
        /// How the curve spaces its knots: 0.5 (centripetal) avoids loops and cusps, 0 is uniform, 1 chordal.
        {"setTension", "UN", [](D& self, RUDOLuaCall& call) { self.SetTension(call.Next(0.5f)); }},
        /// (index: number, x: number = 0, y: number = 0, z: number = 0) -> nothing
        /// Places control point n (1-based, within reserve); other indices store nothing.
        {"setVert", "UNNN*",
         [](D& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.SetVert(index, KESPPathPoint{x, y, z});
         }},
    });
}

/// local wire = DQWireDeck.new()
/// wire:reserve(2)
/// wire:setVert(1, 0, 0)
/// wire:setVert(2, 100, 20)
/// wire:setPenWidth(3)          -- the ribbon's width, shown once the points change
RUDO_LUA_FACE(DQWireDeck) {
    face.Methods({
        /// (width: number = 1) -> nothing
        /// Stores a whole number for scripts; the ribbon is as wide as the pen width (setPenWidth).
        {"setWidth", "UN",
         [](DQWireDeck& self, RUDOLuaCall& call) {
             const double width = std::trunc(call.Next(1.0));
             self.mWidth = width >= -2147483648.0 && width <= 2147483647.0 ? static_cast<int32_t>(width) : 0;
         }},
    });
}
