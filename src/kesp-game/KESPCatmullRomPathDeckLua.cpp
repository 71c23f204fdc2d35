// Script faces of the spline path deck and of the wire deck.
#include <cmath>

#include "kesp-game/DQWireDeck.h"
#include "kesp-game/KESPCatmullRomPathDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(KESPCatmullRomPathDeck) {
    using D = KESPCatmullRomPathDeck;
    face.Methods({
        {"reserve", "UN",
         [](D& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, D::kMaxVerts, "count")) self.Reserve(count);
         }},
        {"setPenWidth", "UN", [](D& self, RUDOLuaCall& call) { self.mPenWidth = call.Next(1.0f); }},
        {"setSegment", "UN", [](D& self, RUDOLuaCall& call) { self.SetSegments(call.Next(2u)); }},
        {"setTension", "UN", [](D& self, RUDOLuaCall& call) { self.SetTension(call.Next(0.5f)); }},
        {"setVert", "UNNN*",
         [](D& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next(1u);
             const float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.SetVert(index, KESPPathPoint{x, y, z});
         }},
    });
}

RUDO_LUA_FACE(DQWireDeck) {
    face.Methods({
        {"setWidth", "UN",
         [](DQWireDeck& self, RUDOLuaCall& call) {
             const double width = std::trunc(call.Next(1.0));
             self.mWidth = width >= -2147483648.0 && width <= 2147483647.0 ? static_cast<int32_t>(width) : 0;
         }},
    });
}
