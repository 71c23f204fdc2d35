// Script face of lights: the format; the texture, transform and uniform
// setters accept anything and change nothing. The node methods and
// constants come from the node face.
#include "rudo-sim/RUDOLight.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOLight) {
    face.Methods({
        /// () -> format: RUDOLightFormat or nil
        /// The format that says what textures and uniforms this kind of light has.
        {"getFormat", "U", [](RUDOLight& self, RUDOLuaCall& call) { call.Return(self.GetFormat()); }},
        /// (format: RUDOLightFormat) -> nothing
        /// The light's format (another object is reported and counts as none).
        {"setFormat", "U*",
         [](RUDOLight& self, RUDOLuaCall& call) { self.SetFormat(call.NextObject<RUDOLightFormat>()); }},
        /// (...) -> nothing
        /// Takes anything and changes nothing (a light keeps no textures here).
        {"setTexture", "U", [](RUDOLight&, RUDOLuaCall&) {}},
        /// (...) -> nothing
        /// Takes anything and changes nothing.
        {"setTransform", "U", [](RUDOLight&, RUDOLuaCall&) {}},
        /// (...) -> nothing
        /// Takes anything and changes nothing.
        {"setUniform", "U", [](RUDOLight&, RUDOLuaCall&) {}},
    });
}
