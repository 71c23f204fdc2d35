// Script face of the canvas prop: its rounding step.
#include "kesp-game/DQDeckCanvasProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local deck = RUDOSpriteDeck2D.new()
/// deck:setRect(-8, 0, 8, 16)
/// local crate = DQDeckCanvasProp.new()
/// crate:setDeck(deck)
/// crate:setLoc(40, 10, 5)   -- floor x, floor depth y, height z: drawn at (40, 15), depth -10
/// crate:setRoundStep(2)     -- its screen place snaps to half units
RUDO_LUA_FACE(DQDeckCanvasProp) {
    face.Methods({
        /// (step: number = 1) -> nothing
        /// The grid the prop's screen position snaps down to: 1 / step units (2: half units; 1: whole units).
        {"setRoundStep", "UN",
         [](DQDeckCanvasProp& self, RUDOLuaCall& call) {
             self.mRoundStep = call.Next(1.0f);
             self.ScheduleUpdate();
         }},
    });
}
