// Script face of the canvas prop: its rounding step.
#include "kesp-game/DQDeckCanvasProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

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
