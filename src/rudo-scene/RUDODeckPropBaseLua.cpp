// Script faces of the deck and indexed prop bases: the deck (a deck or
// anything a texture can be made of) and the item number.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDODeckPropBase.h"
#include "rudo-scene/RUDOSceneNumbers.h"

RUDO_LUA_FACE(RUDODeckPropBase) {
    using T = RUDODeckPropBase;
    face.Methods({
        /// () -> deck: RUDODeck or nothing
        /// The deck this prop draws, if it has one.
        {"getDeck", "U", [](T& self, RUDOLuaCall& call) { if (self.GetDeck()) call.Return(self.GetDeck()); }},
        /// (deck: RUDODeck = nil) -> deck: RUDODeck or nothing
        /// Sets what the prop draws (a sprite deck, a tile deck, a mesh ...); nil takes it away. A prop without a deck draws nothing.
        {"setDeck", "U*",
         [](T& self, RUDOLuaCall& call) {
             RUDODeck* deck = RUDODeck::AffirmDeck(call, call.Position());
             self.SetDeck(deck);
             self.ScheduleUpdate();
             if (deck) call.Return(deck);
         }},
    });
}

RUDO_LUA_FACE(RUDOIndexedPropBase) {
    using T = RUDOIndexedPropBase;
    face.Constants({
        /// Attribute id of the deck item index (animate it to flip through frames).
        {"ATTR_INDEX", T::Attr(T::ATTR_INDEX)},
    });
    face.Methods({
        /// () -> index: number
        /// Which item of an indexed deck the prop draws (1 is the first).
        {"getIndex", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mIndex)); }},
        /// (index: number [1-based] = 1) -> nothing
        /// Chooses which item of its deck the prop draws: a tile of a tile deck, a frame of an animation.
        {"setIndex", "U*",
         [](T& self, RUDOLuaCall& call) {
             self.mIndex = RUDOSceneToU32(call.Next(1.0));
             self.ScheduleUpdate();
         }},
    });
}
