// Script face of the game body: floor and height, refiltering and the
// projected position.
#include "kesp-game/DQBox2DBody.h"
#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local world = DQBox2DWorld.new()
/// local body = world:addDQBody(RUDOBox2DBody.DYNAMIC, 0, 5)
/// body:setFloor(1)
RUDO_LUA_FACE(DQBox2DBody) {
    face.Methods({
        /// () -> nothing
        /// Makes the physics filter the body's contacts again at the next step (after a change the filter depends on).
        {"forceRefilter", "U", [](DQBox2DBody& self, RUDOLuaCall& call) { self.Refilter(); }},
        /// () -> floor: number
        /// The floor the body stands on (0 at first).
        {"getFloor", "U", [](DQBox2DBody& self, RUDOLuaCall& call) { call.Return(self.mFloor); }},
        /// () -> distance: number [world units]
        /// Despite the name, the body's position projected on its own x axis (how far along its facing it is from the
        /// origin), not a speed.
        {"getForwardSpeed", "U",
         [](DQBox2DBody& self, RUDOLuaCall& call) {
             if (!self.mBody) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_BODY);
                 return;
             }
             call.Return(self.GetForwardSpeed());
         }},
        /// () -> floors: number
        /// How many floors the body reaches up (0.5 at first; negative reaches down).
        {"getHeight", "U", [](DQBox2DBody& self, RUDOLuaCall& call) { call.Return(self.mHeight); }},
        /// (floor: number = 0) -> nothing
        /// Puts the body on this floor (a whole number); two game bodies collide only when their floor ranges overlap.
        {"setFloor", "UN", [](DQBox2DBody& self, RUDOLuaCall& call) { self.SetFloor(call.Next(0)); }},
        /// (floors: number = 0) -> nothing
        /// How many floors the body reaches, cut to a whole number (0.7 becomes 0); its range is floor to floor +
        /// height.
        {"setHeight", "UN", [](DQBox2DBody& self, RUDOLuaCall& call) { self.SetHeight(call.Next(0.0)); }},
    });
}
