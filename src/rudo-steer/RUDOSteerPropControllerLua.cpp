// Script face of the prop steering controller: the transform it moves and
// its own radius.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerPropController.h"

RUDO_LUA_FACE(RUDOSteerPropController) {
    using P = RUDOSteerPropController;
    face.Methods({
        /// (prop: RUDOTransform) -> nothing
        /// The prop the controller moves (its location follows the steered velocity each step); anything else changes nothing.
        {"setProp", "UU",
         [](P& self, RUDOLuaCall& call) {
             if (RUDOTransform* prop = call.NextObject<RUDOTransform>(false)) self.mProp.Set(&self, prop);
         }},
        /// (radius: number [world units] = 1) -> nothing
        /// The body's size for proximities and avoidance (this controller's own; the default is 1, not 10).
        {"setRadius", "UN", [](P& self, RUDOLuaCall& call) { self.mPropRadius = call.Next(1.0f); }},
    });
}
