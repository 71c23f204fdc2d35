// Script face of the Box2D steering controller: its body, its collision
// mask and the two efficiencies.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBox2DController.h"

/// local world = RUDOBox2DWorld.new()
/// local body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
/// local controller = RUDOSteerBox2DController.new()
/// controller:setBody(body)
/// controller:getLimiter():setMaxLinearSpeed(40)   -- world units a second
/// controller:start()                              -- steers once a simulation step
/// -- controller:pushBehaviour(seek)
RUDO_LUA_FACE(RUDOSteerBox2DController) {
    using C = RUDOSteerBox2DController;
    face.Methods({
        /// () -> linear: number, angular: number
        /// How much of the steered velocity the body takes each step, against its own (1: exactly steered, 0: physics alone).
        {"getEfficiency", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mLinearEfficiency, self.mAngularEfficiency); }},
        /// (body: RUDOBox2DBody) -> nothing
        /// The physics body the controller drives; anything else changes nothing.
        {"setBody", "UU", [](C& self, RUDOLuaCall& call) { self.SetBody(call.NextObject<RUDOBox2DBody>(false)); }},
        /// (mask: number) -> nothing
        /// The controller's collision mask (0xFFFF before any call).
        {"setCollisionMask", "UN", [](C& self, RUDOLuaCall& call) { self.mCollisionMask = call.Next(0xFFFFu); }},
        /// (linear: number = current, angular: number = current) -> nothing
        /// How much of the steered velocities the body takes each step (0 to 1); a missing value stays as it was.
        {"setEfficiency", "U**",
         [](C& self, RUDOLuaCall& call) {
             self.mLinearEfficiency = call.Next(self.mLinearEfficiency);
             self.mAngularEfficiency = call.Next(self.mAngularEfficiency);
         }},
    });
}
