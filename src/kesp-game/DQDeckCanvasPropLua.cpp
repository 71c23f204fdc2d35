// Script face of the canvas prop: its rounding step.
#include "kesp-game/DQDeckCanvasProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQDeckCanvasProp) {
    face.Methods({
        {"setRoundStep", "UN",
         [](DQDeckCanvasProp& self, RUDOLuaCall& call) {
             self.mRoundStep = call.Next(1.0f);
             self.ScheduleUpdate();
         }},
    });
}
