// Script face of the draw deck: its bounds and its two callbacks.
#include "rudo-deck/RUDODrawDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDODrawDeck) {
    using Self = RUDODrawDeck;
    face.Methods({
        // Four numbers: a rect at z 0; six: a box; any other count: global bounds.
        {"setBounds", "U******",
         [](Self& self, RUDOLuaCall& call) {
             const int count = lua_gettop(call);
             if (count != 5 && count != 7) {
                 self.mBounds = JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
             } else {
                 float v[6] = {0, 0, 0, 0, 0, 0};
                 const int order5[4] = {0, 1, 3, 4};  // xMin, yMin, xMax, yMax
                 for (int i = 0; i < count - 1; ++i) v[count == 5 ? order5[i] : i] = call.Next(0.0f);
                 JBBox box;
                 box.mMin.Init(v[0], v[1], v[2]);
                 box.mMax.Init(v[3], v[4], v[5]);
                 self.mBounds.Init(box);
             }
             self.SetBoundsDirty();
         }},
        {"setBoundsCallback", "U*",
         [](Self& self, RUDOLuaCall& call) { self.mOnBounds.SetRef(&self, call, call.Position()); }},
        {"setDrawCallback", "U*",
         [](Self& self, RUDOLuaCall& call) { self.mOnDraw.SetRef(&self, call, call.Position()); }},
    });
}
