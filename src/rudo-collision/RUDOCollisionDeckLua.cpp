// Script face of the collision deck: reserving item slots and writing each
// item's shape as a box, a quad or a rect.
#include "rudo-collision/RUDOCollisionDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOSceneNumbers.h"

/// local shapes = RUDOCollisionDeck.new()
/// shapes:reserveShapes(1)
/// shapes:setRect(1, -8, -8, 8, 8)    -- item 1, a 16 x 16 square round the prop's origin
/// -- prop:setDeck(shapes) gives a collision prop its shape
RUDO_LUA_FACE(RUDOCollisionDeck) {
    using T = RUDOCollisionDeck;
    face.Methods({
        /// (count: number = 0) -> nothing
        /// Makes this many item slots (1 to count) for shapes; a count beyond the limit is refused with an error.
        {"reserveShapes", "U*",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, T::kMaxShapes, "count")) self.ReserveShapes(count);
         }},
        /// (index: number = 1, xMin: number = 0, yMin: number = 0, zMin: number = 0, xMax: number = 0, yMax: number = 0, zMax: number = 0) -> nothing
        /// Makes item n (1-based, within reserveShapes) a box; other indices do nothing.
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
        /// (index: number = 1, x1: number = 0, y1: number = 0, x2: number = 0, y2: number = 0, x3: number = 0, y3: number = 0, x4: number = 0, y4: number = 0) -> nothing
        /// Makes item n (1-based) a four-cornered shape through the four points in order, the shape the overlap pass
        /// and collisionMove work with.
        {"setQuad", "U*********",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = RUDOSceneToU32(call.Next(1.0));
             JBQuad quad;
             for (JBMetaVec2D<float>& v : quad.mV) v = call.Next(JBMetaVec2D<float>{0, 0});
             self.SetQuad(index, quad);
         }},
        /// (index: number = 1, x0: number = 0, y0: number = 0, x1: number = 0, y1: number = 0) -> nothing
        /// Makes item n (1-based) the rectangle between the two corners.
        {"setRect", "U*****",
         [](T& self, RUDOLuaCall& call) {
             uint32_t index = RUDOSceneToU32(call.Next(1.0));
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             JBMetaRect<float> rect{x0, x1, y0, y1};
             self.SetRect(index, rect);
         }},
    });
}
