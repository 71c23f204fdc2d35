// Script faces of the deck proxy ("setDeck") and the deck remapper (its
// table by 1-based item index).
#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDODeckProxy) {
    face.Methods({
        // Anything but a deck clears it; a userdata of another class is also reported.
        {"setDeck", "U*",
         [](RUDODeckProxy& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetDeck(call.NextObject<RUDODeck>(userdata));
         }},
    });
}

RUDO_LUA_FACE(RUDODeckRemapper) {
    using Self = RUDODeckRemapper;
    face.Methods({
        {"reserve", "U*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxEntries, "count")) self.Reserve(count);
         }},
        {"setBase", "U*",
         [](Self& self, RUDOLuaCall& call) { self.mBase = RUDODeck::IndexFromNumber(call.Next(0.0)); }},
        {"setRemap", "UN*",
         [](Self& self, RUDOLuaCall& call) {
             const double index = call.Next(1.0);
             const double remap = call.Next(index);
             self.SetRemap(RUDODeck::IndexFromNumber(index) - 1u, RUDODeck::IndexFromNumber(remap) - 1u);
         }},
    });
}
