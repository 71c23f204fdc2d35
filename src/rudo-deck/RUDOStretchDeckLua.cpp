// Script face of the stretch decks: the stretch factor.
#include "rudo-deck/RUDOStretchDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOStretchDeck) {
    face.Methods({
        {"setStretchFactor", "U*",
         [](RUDOStretchDeck& self, RUDOLuaCall& call) { self.mStretchFactor = call.Next(0.0f); }},
    });
}
