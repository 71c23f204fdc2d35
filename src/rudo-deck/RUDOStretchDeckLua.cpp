// Script face of the stretch decks: the stretch factor.
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOStretchDeck) {
    face.Methods({
        /// (factor: number = 0) -> nothing
        /// Above 0, the deck keeps its fixed parts at their model size however the prop is scaled and stretches only what may stretch (a nine-patch frame); 0 or below scales everything with the prop.
        {"setStretchFactor", "U*",
         [](RUDOStretchDeck& self, RUDOLuaCall& call) { self.mStretchFactor = call.Next(0.0f); }},
    });
}
