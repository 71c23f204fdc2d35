// The pin transform's face: its two layers.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOPinTransform.h"

RUDO_LUA_FACE(RUDOPinTransform) {
    face.Constants({{"ATTR_FRONT", RUDOPinTransform::AttrFront()}});
    face.Methods({
        {"init", "UUU",
         [](RUDOPinTransform& self, RUDOLuaCall& call) {
             RUDOViewLayer* source = call.NextObject<RUDOViewLayer>(false);
             RUDOViewLayer* destination = call.NextObject<RUDOViewLayer>(false);
             if (source && destination) self.Init(source, destination);
         }},
    });
}
