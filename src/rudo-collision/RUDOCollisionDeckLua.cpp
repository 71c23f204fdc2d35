// Script face of the collision deck: reserving item slots and writing each
// item's shape as a box, a quad or a rect.
#include "rudo-collision/RUDOCollisionDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOSceneNumbers.h"

RUDO_LUA_FACE(RUDOCollisionDeck) {
    using T = RUDOCollisionDeck;
    face.Methods({
        {"reserveShapes", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::kMaxShapes, "count")) self.ReserveShapes(count);
         }},
        {"setBox", "U*******",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = RUDOSceneToU32(call.Next(1.0));
             float v[6];
             for (float& f : v) f = call.Next(0.0f);
             JBBox box;
             box.mMin.Init(v[0], v[1], v[2]);
             box.mMax.Init(v[3], v[4], v[5]);
             self.SetBox(index, box);
         }},
        {"setQuad", "U*********",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = RUDOSceneToU32(call.Next(1.0));
             JBQuad quad;
             for (JBMetaVec2D<float>& v : quad.mV) v = call.Next(JBMetaVec2D<float>{0, 0});
             self.SetQuad(index, quad);
         }},
        {"setRect", "U*****",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = RUDOSceneToU32(call.Next(1.0));
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             JBMetaRect<float> rect{x0, x1, y0, y1};
             self.SetRect(index, rect);
         }},
    });
}
