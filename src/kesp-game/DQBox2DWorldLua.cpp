// Script faces of the game's physics world ("addDQBody") and of its fixture
// class, which adds nothing to the engine fixture's.
#include "kesp-game/DQBox2DBody.h"
#include "kesp-game/DQBox2DWorld.h"
#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQBox2DWorld) {
    face.Methods({
        /// (type: number = STATIC, x: number [world units] = 0, y: number = 0) -> body: DQBox2DBody
        /// As addBody, but the body is a game body with a floor and a height (floor 0). Refused while the world is
        /// stepping, for another type or a position that is not finite.
        {"addDQBody", "UN**",
         [](DQBox2DWorld& self, RUDOLuaCall& call) {
             if (self.IsLocked()) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_LOCK_MESSAGE);
                 return;
             }
             const uint32_t type = call.Next(0u);
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             const float u = self.GetUnitsToMeters();
             // Box2D asserts on a body type it does not know and on a
             // position that is not finite.
             if (type > b2_dynamicBody || !RUDOBox2DFinite(x * u, y * u)) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, "addDQBody");
                 return;
             }
             call.Return(static_cast<RUDOLuaObject*>(self.AddDQBody(type, x, y)));
         }},
    });
}

RUDO_LUA_FACE(DQBox2DFixture) {}
