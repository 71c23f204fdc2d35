// Script faces of the game's physics world ("addDQBody") and of its fixture
// class, which adds nothing to the engine fixture's.
#include "kesp-game/DQBox2DBody.h"
#include "kesp-game/DQBox2DWorld.h"
#include "rudo-box2d/RUDOBox2DReportFace.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local world = DQBox2DWorld.new()
/// world:setGravity(0, -10)
/// local body = world:addDQBody(RUDOBox2DBody.DYNAMIC, 0, 5)   -- a game body, floor 0
RUDO_LUA_FACE(DQBox2DWorld) {
    face.Methods({
        /// (type: number = STATIC, x: number [world units] = 0, y: number = 0) -> body: DQBox2DBody
        /// As addBody, but the body is a game body with a floor and a height (floor 0). Refused while the world is
        /// stepping, for another type or a position that is not finite.
        {"addDQBody", "UN**",
         [](DQBox2DWorld& self, RUDOLuaCall& call) {
             const uint32_t type = call.Next(0u);
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             RUDOBox2DRefusal why;
             DQBox2DBody* body = self.AddDQBody(type, x, y, why);
             RUDOBox2DReturn(call, body, why, "addDQBody");
         }},
    });
}

RUDO_LUA_FACE(DQBox2DFixture) {}
