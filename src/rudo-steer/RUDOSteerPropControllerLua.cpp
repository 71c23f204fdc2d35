// Script face of the prop steering controller: the transform it moves and
// its own radius.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerPropController.h"

RUDO_LUA_FACE(RUDOSteerPropController) {
    using P = RUDOSteerPropController;
    face.Methods({
        {"setProp", "UU",
         [](P& self, RUDOLuaCall& call) {
             if (RUDOTransform* prop = call.NextObject<RUDOTransform>(false)) self.mProp.Set(&self, prop);
         }},
        {"setRadius", "UN", [](P& self, RUDOLuaCall& call) { self.mPropRadius = call.Next(1.0f); }},
    });
}
