// Script face of the gradient deck: the rect, the colour stops, the axis.
#include "rudo-deck/RUDOGradientDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local sky = RUDOGradientDeck.new()
/// sky:setRect(0, 0, 256, 256)     -- keep the minimum at 0: stops are placed from 0
/// sky:setSpan(0, 0.1, 0.1, 0.4)   -- a stop at the bottom
/// sky:setSpan(1, 0.5, 0.7, 1)     -- and one at the top
RUDO_LUA_FACE(RUDOGradientDeck) {
    using Self = RUDOGradientDeck;
    // The first name is spelled so on purpose: scripts use it.
    face.Constants({
        /// Gradient direction (the default): the colour changes along y (the name is spelled so).
        {"DIRECTION_VERITICAL", Self::DIRECTION_VERITICAL},
        /// Gradient direction: the colour changes along x.
        {"DIRECTION_HORIZONTAL", Self::DIRECTION_HORIZONTAL},
    });
    face.Methods({
        /// (xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The rectangle the gradient fills (x and y from -0.5 to 0.5 until set).
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             JBMetaRect<float> rect;
             rect.Init(x0, y0, x1, y1);
             self.SetRect(rect);
         }},
        /// (position: number [0..1] = 0, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Adds a colour stop (or recolours the one at this position); nothing draws before two stops. A stop lies at position times the rectangle's height (or width) from 0, not from the rectangle's minimum, so keep the rectangle's minimum at 0 for positions 0..1 to span it.
        {"setSpan", "UN****",
         [](Self& self, RUDOLuaCall& call) {
             const float position = call.Next(0.0f);
             const JBColorVec c = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
             self.SetSpan(position, c.mR, c.mG, c.mB, c.mA);
         }},
        /// (direction: number = DIRECTION_VERITICAL) -> nothing
        /// Along which axis the colour changes (DIRECTION_*); any value but 0 is horizontal.
        {"setDirection", "UN",
         [](Self& self, RUDOLuaCall& call) { self.mDirection = RUDODeck::IndexFromNumber(call.Next(0.0)); }},
    });
}
