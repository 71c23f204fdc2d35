// Script face of the gradient deck: the rect, the colour stops, the axis.
#include "rudo-deck/RUDOGradientDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOGradientDeck) {
    using Self = RUDOGradientDeck;
    // The first name is spelled so on purpose: scripts use it.
    face.Constants(
        {{"DIRECTION_VERITICAL", Self::DIRECTION_VERITICAL}, {"DIRECTION_HORIZONTAL", Self::DIRECTION_HORIZONTAL}});
    face.Methods({
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             JBMetaRect<float> rect;
             rect.Init(x0, y0, x1, y1);
             self.SetRect(rect);
         }},
        {"setSpan", "UN****",
         [](Self& self, RUDOLuaCall& call) {
             const float position = call.Next(0.0f);
             const JBColorVec c = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
             self.SetSpan(position, c.mR, c.mG, c.mB, c.mA);
         }},
        {"setDirection", "UN",
         [](Self& self, RUDOLuaCall& call) { self.mDirection = RUDODeck::IndexFromNumber(call.Next(0.0)); }},
    });
}
