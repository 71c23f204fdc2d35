// Script face of the prop steering controller: the transform it moves and
// its own radius.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerPropController.h"

/// local prop = RUDOGraphicsProp.new()
/// local controller = RUDOSteerPropController.new()
/// controller:setProp(prop)           -- no limiter: pair it with arrive, which settles
/// controller:start()                 -- steers once a simulation step
/// -- controller:pushBehaviour(arrive)
RUDO_LUA_FACE(RUDOSteerPropController) {
    using P = RUDOSteerPropController;
    face.Methods({
        /// (prop: RUDOTransform) -> nothing
        /// The prop the controller moves: each step the steering is added to its velocity and the velocity to its location, with no limit on either (the limiter is not consulted; arrive settles, seek overshoots). Anything else changes nothing.
        {"setProp", "UU",
         [](P& self, RUDOLuaCall& call) {
             if (RUDOTransform* prop = call.NextObject<RUDOTransform>(false)) self.mProp.Set(&self, prop);
         }},
        /// (radius: number [world units] = 1) -> nothing
        /// The body's size for proximities and avoidance (this controller's own; the default is 1, not 10).
        {"setRadius", "UN", [](P& self, RUDOLuaCall& call) { self.mPropRadius = call.Next(1.0f); }},
    });
}
