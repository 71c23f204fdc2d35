// Script face of the draw deck: its bounds and its two callbacks.
#include "rudo-deck/RUDODrawDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The next `count` numbers as a box: four (xMin, yMin, xMax, yMax, z 0) or
// six (xMin, yMin, zMin, xMax, yMax, zMax).
JBBox DrawDeckNextBox(RUDOLuaCall& call, int count) {
    float v[6] = {0, 0, 0, 0, 0, 0};
    const int order4[4] = {0, 1, 3, 4};
    for (int i = 0; i < count; ++i) v[count == 4 ? order4[i] : i] = call.Next(0.0f);
    JBBox box;
    box.mMin.Init(v[0], v[1], v[2]);
    box.mMax.Init(v[3], v[4], v[5]);
    return box;
}

}  // namespace

/// local deck = RUDODrawDeck.new()
/// deck:setBounds(-8, -8, 8, 8)   -- model units
/// deck:setDrawCallback(function(index) RUDODraw.fillCircle(0, 0, 8) end)   -- drawn with RUDODraw, item 1-based
/// -- prop:setDeck(deck)
RUDO_LUA_FACE(RUDODrawDeck) {
    using Self = RUDODrawDeck;
    face.Methods({
        // Four numbers: a rect at z 0; six: a box; any other count: global bounds.
        /// (xMin: number [model units], yMin: number, xMax: number, yMax: number) -> nothing, or (xMin: number, yMin: number, zMin: number, xMax: number, yMax: number, zMax: number) -> nothing
        /// The bounds of every item (without a bounds callback) and of the deck: a rectangle at z 0 or a box; any other count of numbers makes the bounds global (always visible, never picked).
        {"setBounds", "U******",
         [](Self& self, RUDOLuaCall& call) {
             const int count = lua_gettop(call);
             if (count != 5 && count != 7) return self.SetBounds(nullptr);
             const JBBox box = DrawDeckNextBox(call, count - 1);
             self.SetBounds(&box);
         }},
        /// (callback: function(index) -> xMin, yMin, zMin, xMax, yMax, zMax = nil) -> nothing
        /// A function that answers an item's bounds (index 1-based), six numbers; nil goes back to the bounds set.
        {"setBoundsCallback", "U*",
         [](Self& self, RUDOLuaCall& call) { self.mOnBounds.SetRef(&self, call, call.Position()); }},
        /// (callback: function(index, xStretch, yStretch, zStretch) = nil) -> nothing
        /// A function that draws an item with RUDODraw, in the prop's model units (index 1-based); the graphics state is set up for shapes before it runs. nil draws nothing. In the two-thread loop it runs while the hand-over collects the frame.
        {"setDrawCallback", "U*",
         [](Self& self, RUDOLuaCall& call) { self.mOnDraw.SetRef(&self, call, call.Position()); }},
    });
}
