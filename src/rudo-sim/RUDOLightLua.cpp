// Script face of lights: the format; the texture, transform and uniform
// setters accept anything and change nothing. The node methods and
// constants come from the node face.
#include "rudo-sim/RUDOLight.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOLight) {
    face.Methods({
        {"getFormat", "U", [](RUDOLight& self, RUDOLuaCall& call) { call.Return(self.GetFormat()); }},
        {"setFormat", "U*",
         [](RUDOLight& self, RUDOLuaCall& call) { self.SetFormat(call.NextObject<RUDOLightFormat>()); }},
        {"setTexture", "U", [](RUDOLight&, RUDOLuaCall&) {}},
        {"setTransform", "U", [](RUDOLight&, RUDOLuaCall&) {}},
        {"setUniform", "U", [](RUDOLight&, RUDOLuaCall&) {}},
    });
}
