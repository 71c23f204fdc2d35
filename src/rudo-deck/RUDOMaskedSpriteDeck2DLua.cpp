// Script faces of the masked sprite deck (sprites with groups) and its
// instances (mask, copy flag, source).
#include "rudo-deck/RUDOMaskedSpriteDeck2D.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOMaskedSpriteDeck2D) {
    using Self = RUDOMaskedSpriteDeck2D;
    face.Methods({
        {"reserveSprites", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxSprites, "count")) self.ReserveMaskedSprites(count);
         }},
        {"setSprite", "UNNN**",
         [](Self& self, RUDOLuaCall& call) {
             // As the sprite deck's: an index below 1 would grow the sprites past any memory.
             const double number = call.Next(1.0);
             if (!(number >= 1.0 && number < 4294967296.0)) {
                 RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                                       "RUDOMaskedSpriteDeck2D.setSprite: index %g is out of range (the first is 1)\n",
                                       number);
                 return;
             }
             const uint32_t index = static_cast<uint32_t>(number) - 1u;
             const uint32_t uvQuad = RUDODeck::IndexFromNumber(call.Next(1.0)) - 1u;
             const uint32_t quad = RUDODeck::IndexFromNumber(call.Next(1.0)) - 1u;
             const uint32_t material = RUDODeck::IndexFromNumber(call.Next(1.0)) - 1u;
             const uint32_t group = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.SetMaskedSprite(index, uvQuad, quad, material, group);
         }},
        {"setZOffsetUnit", "UN", [](Self& self, RUDOLuaCall& call) { self.mZOffsetUnit = call.Next(0.01f); }},
    });
}

RUDO_LUA_FACE(RUDOMaskedSpriteDeck2DInstance) {
    using Self = RUDOMaskedSpriteDeck2DInstance;
    face.Methods({
        // Anything but a masked sprite deck clears it; another class is also reported.
        {"setDeck", "U*",
         [](Self& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetDeck(call.NextObject<RUDOMaskedSpriteDeck2D>(userdata));
         }},
        {"setMask", "UNB",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t group = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.SetMasked(group, call.Next(true));
         }},
        {"setCopyMask", "U*", [](Self& self, RUDOLuaCall& call) { self.mCopyMask = call.Next(true); }},
        {"setSourceInstance", "U*",
         [](Self& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetSource(call.NextObject<Self>(userdata));
         }},
    });
}
