// Script faces of the deck proxy ("setDeck") and the deck remapper (its
// table by 1-based item index).
#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDODeckProxy) {
    face.Methods({
        // Anything but a deck clears it; a userdata of another class is also reported.
        /// (deck: RUDODeck = nil) -> nothing
        /// The deck this one draws and measures in its place (item indices passed on); nil or another class clears it, so nothing draws.
        {"setDeck", "U*",
         [](RUDODeckProxy& self, RUDOLuaCall& call) {
             const bool userdata = call.NextType() == LUA_TUSERDATA;
             self.SetDeck(call.NextObject<RUDODeck>(userdata));
         }},
    });
}

/// local remapper = RUDODeckRemapper.new()
/// remapper:setDeck(RUDOTileDeck2D.new())   -- the deck it draws in its place
/// remapper:reserve(4)
/// remapper:setRemap(1, 3)                  -- props showing item 1 draw item 3 (an animated tile)
RUDO_LUA_FACE(RUDODeckRemapper) {
    using Self = RUDODeckRemapper;
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// Makes the remap table `count` entries long, each item drawing itself; a count over the limit is refused with a report.
        {"reserve", "U*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxEntries, "count")) self.Reserve(count);
         }},
        /// (base: integer = 0) -> nothing
        /// The first item the table covers, counted from 0: entry 1 of the table remaps item base + 1 (1-based), items below pass through.
        {"setBase", "U*",
         [](Self& self, RUDOLuaCall& call) {
             self.mBase = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.MarkItemsChanged();
         }},
        /// (index: integer [1-based] = 1, remap: integer [1-based] = index) -> nothing
        /// Makes a prop showing item `index` draw item `remap` of the wrapped deck instead; an index outside the table changes nothing. Node links can drive the entries as attributes (attribute id = index).
        {"setRemap", "UN*",
         [](Self& self, RUDOLuaCall& call) {
             const double index = call.Next(1.0);
             const double remap = call.Next(index);
             self.SetRemap(RUDODeck::IndexFromNumber(index) - 1u, RUDODeck::IndexFromNumber(remap) - 1u);
         }},
    });
}
