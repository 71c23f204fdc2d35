// Script faces of the deck and indexed prop bases: the deck (a deck or
// anything a texture can be made of) and the item number.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDODeckPropBase.h"
#include "rudo-scene/RUDOSceneNumbers.h"

RUDO_LUA_FACE(RUDODeckPropBase) {
    using T = RUDODeckPropBase;
    face.Methods({
        {"getDeck", "U", [](T& self, RUDOLuaCall& call) { if (self.GetDeck()) call.Return(self.GetDeck()); }},
        {"setDeck", "U",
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
    face.Constants({{"ATTR_INDEX", T::Attr(T::ATTR_INDEX)}});
    face.Methods({
        {"getIndex", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mIndex)); }},
        {"setIndex", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mIndex = RUDOSceneToU32(call.Next(1.0));
             self.ScheduleUpdate();
         }},
    });
}
