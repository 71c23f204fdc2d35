// Script face of every deck ("draw", "getBounds"), and AffirmDeck: a deck,
// or a one-quad sprite deck over whatever the texture rules make a texture of.
#include "rudo-deck/RUDODeck.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDODeck* RUDODeck::AffirmDeck(RUDOLuaState& state, int index) {
    if (RUDODeck* deck = state.GetLuaObject<RUDODeck>(index, false)) return deck;
    RUDOTextureBase* texture = RUDOTexture::AffirmTexture(state, index);
    if (!texture) return nullptr;
    RUDOSpriteDeck2D* deck = new RUDOSpriteDeck2D();
    deck->InitFromTexture(texture);
    return deck;
}

namespace {
void DeckPushBounds(RUDOLuaCall& call, const JBBounds& bounds) {
    const JBBox& b = bounds.mBox;
    call.Return(b.mMin.x, b.mMin.y, b.mMin.z, b.mMax.x, b.mMax.y, b.mMax.z);
}
}  // namespace

RUDO_LUA_FACE(RUDODeck) {
    face.Methods({
        // The number goes to Draw as it is: 1 is not taken off here.
        /// (index: number [1-based] = 1) -> nothing
        /// Draws one item of the deck now, from a render function (with the current RUDODraw transform).
        {"draw", "U*",
         [](RUDODeck& self, RUDOLuaCall& call) {
             const uint32_t index = RUDODeck::IndexFromNumber(call.Next(1.0));
             if (RUDODrawableWalk::CanDraw("RUDODeck:draw")) self.Draw(index);
         }},
        /// (index: number [1-based] = all) -> xMin, yMin, zMin, xMax, yMax, zMax: number [model units]
        /// The box an item of the deck covers, or all of its items without an index. Six zeros for an empty deck.
        {"getBounds", "U",
         [](RUDODeck& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER)
                 DeckPushBounds(call, self.GetBounds(RUDODeck::IndexFromNumber(call.Next(1.0)) - 1u));
             else
                 DeckPushBounds(call, self.GetBounds());
         }},
    });
}
