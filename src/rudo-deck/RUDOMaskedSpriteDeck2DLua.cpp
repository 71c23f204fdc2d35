// Script faces of the masked sprite deck (sprites with groups) and its
// instances (mask, copy flag, source).
#include "rudo-deck/RUDOMaskedSpriteDeck2D.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A sprite index (1-based from the script, 0-based in `out`): as the sprite
// deck's, an index below 1 or past the deck's most entries is refused with a
// report, since it would grow the sprites past any memory.
bool MaskedSpriteIndex(double number, uint32_t& out) {
    if (!(number >= 1.0 && number <= RUDOMaskedSpriteDeck2D::kMaxEntries)) {
        RUDOLogReporter::LogF(
            nullptr, LOG_ERROR,
            "RUDOMaskedSpriteDeck2D.setSprite: index %g is out of range (the first is 1, the last %llu)\n", number,
            static_cast<unsigned long long>(RUDOMaskedSpriteDeck2D::kMaxEntries));
        return false;
    }
    out = static_cast<uint32_t>(number) - 1u;
    return true;
}

// Script number to stored 0-based reference (1 -> 0, 0 -> 4294967295).
uint32_t MaskedSpriteRef(double number) { return RUDODeck::IndexFromNumber(number) - 1u; }

}  // namespace

/// local body = RUDOMaskedSpriteDeck2D.new()
/// body:setRect(-8, -8, 8, 8)   -- quad 1
/// body:reserveSprites(2)
/// body:setSprite(1, 1, 1, 1, 0)   -- sprite 1: UV quad 1 on quad 1, material 1, mask group 0
/// body:setSprite(2, 1, 1, 1, 1)   -- sprite 2 in mask group 1, which an instance can hide
RUDO_LUA_FACE(RUDOMaskedSpriteDeck2D) {
    using Self = RUDOMaskedSpriteDeck2D;
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// Makes room for `count` sprites, every one in mask group 0; a count over the limit is refused with a report.
        {"reserveSprites", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxSprites, "count")) self.ReserveMaskedSprites(count);
         }},
        /// (index: integer [1-based] = 1, uvQuad: integer [1-based] = 1, quad: integer [1-based] = 1, material: integer [1-based] = 1, group: integer = 0) -> nothing
        /// Makes a sprite of a UV quad, a quad and a material, in a mask group (0 to 255; instances hide groups by bit group mod 64). An index below 1 is refused with a report; one past the reserved sprites gets no group (counts as 0).
        {"setSprite", "UNNN**",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t index;
             if (!MaskedSpriteIndex(call.Next(1.0), index)) return;
             const uint32_t uvQuad = MaskedSpriteRef(call.Next(1.0));
             const uint32_t quad = MaskedSpriteRef(call.Next(1.0));
             const uint32_t material = MaskedSpriteRef(call.Next(1.0));
             const uint32_t group = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.SetMaskedSprite(index, uvQuad, quad, material, group);
         }},
        /// (unit: number = 0.01) -> nothing
        /// Stored for a later use: nothing draws differently by it.
        {"setZOffsetUnit", "UN", [](Self& self, RUDOLuaCall& call) { self.mZOffsetUnit = call.Next(0.01f); }},
    });
}

/// local body = RUDOMaskedSpriteDeck2DInstance.new()
/// body:setDeck(RUDOMaskedSpriteDeck2D.new())   -- the shared deck
/// body:setMask(1, true)                        -- hides mask group 1 for props showing this instance
/// -- prop:setDeck(body)
RUDO_LUA_FACE(RUDOMaskedSpriteDeck2DInstance) {
    using Self = RUDOMaskedSpriteDeck2DInstance;
    face.Methods({
        // Anything but a masked sprite deck clears it; another class is also reported.
        /// (deck: RUDOMaskedSpriteDeck2D = nil) -> nothing
        /// The shared masked sprite deck this instance draws with its own mask; anything else is reported and leaves the instance without a deck.
        {"setDeck", "U*",
         [](Self& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetDeck(call.NextObject<RUDOMaskedSpriteDeck2D>(userdata));
         }},
        /// (group: integer = 0, masked: boolean = true) -> nothing
        /// Hides (or, with false, shows again) the sprites of a mask group (group mod 64) when a prop draws this instance.
        {"setMask", "UNB",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t group = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.SetMasked(group, call.Next(true));
         }},
        /// (copy: boolean = true) -> nothing
        /// Whether the instance uses its source instance's mask (when it has one) instead of its own.
        {"setCopyMask", "U*", [](Self& self, RUDOLuaCall& call) { self.mCopyMask = call.Next(true); }},
        /// (source: RUDOMaskedSpriteDeck2DInstance = nil) -> nothing
        /// An instance whose own mask this one follows while copying is on (a shadow following its body); anything else clears it.
        {"setSourceInstance", "U*",
         [](Self& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetSource(call.NextObject<Self>(userdata));
         }},
    });
}
