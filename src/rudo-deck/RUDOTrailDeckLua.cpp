// Script face of the trail deck: its ring, texture coordinates, pushes.
// Its "clear" empties the ribbon in place of the action's.
#include "rudo-deck/RUDOTrailDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOTrailDeck) {
    using Self = RUDOTrailDeck;
    face.Methods({
        {"init", "UNN*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t points, subdivisions;
             float lifetime;
             if (!call.NextCount(points, Self::kMaxSpans, "points", 10) ||
                 !call.NextFinite(lifetime, "lifetime", 1.0f) ||
                 !call.NextCount(subdivisions, Self::kMaxSpans, "subdivisions", 2))
                 return;
             if (!self.Init(points, lifetime, subdivisions))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %u points of %u subdivisions refused: at most %u spans\n",
                                       call.CalledName(), points, subdivisions, Self::kMaxSpans);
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
