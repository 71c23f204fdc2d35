// Script face of the trail deck: its ring, texture coordinates, pushes.
// Its "clear" empties the ribbon in place of the action's.
#include "rudo-deck/RUDOTrailDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOTrailDeck) {
    using Self = RUDOTrailDeck;
    face.Methods({
        {"init", "UNN",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t points = RUDODeck::IndexFromNumber(call.Next(10.0));
             const float lifetime = call.Next(1.0f);
             const uint32_t subdivisions = RUDODeck::IndexFromNumber(call.Next(2.0));
             self.Init(points, lifetime, subdivisions);
         }},
        // Read and without effect: the ribbon has no such parameters.
        {"setParams", "UNN",
         [](Self&, RUDOLuaCall& call) {
             (void)call.Next(10.0f);
             (void)call.Next(5.0f);
         }},
        {"setUVRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             self.mUFirst = call.Next(0.0f);
             self.mVNewest = call.Next(0.0f);
             self.mUSecond = call.Next(1.0f);
             self.mVOldest = call.Next(1.0f);
         }},
        {"push", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const JBMetaVec2D<float> a = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
             const JBMetaVec2D<float> b = call.Next(JBMetaVec2D<float>{1.0f, 1.0f});
             self.Push(a, b);
         }},
        {"pop", "U", [](Self& self, RUDOLuaCall&) { self.Pop(); }},
        {"clear", "U", [](Self& self, RUDOLuaCall&) { self.Clear(); }},
    });
}
