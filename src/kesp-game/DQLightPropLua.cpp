// Script face of the light prop: its two read-only attributes.
#include "kesp-game/DQLightProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local light = DQLightProp.new()
/// light:setLoc(0, 40, 20)
/// local glow = RUDOTransform.new()
/// glow:setAttrLink(RUDOTransform.ATTR_TRANSLATE, light, DQLightProp.ATTR_LIGHT_POS)   -- follows it at (x, y, y + 2z)
RUDO_LUA_FACE(DQLightProp) {
    face.Constants({
        /// Read-only attribute (for setAttrLink): the light's place as (x, y, y + 2z) of its location, for nodes that
        /// follow it.
        {"ATTR_LIGHT_POS", DQLightProp::Attr(DQLightProp::ATTR_LIGHT_POS)},
        /// Read-only attribute: the light prop's up direction (its y axis) in the world, of length 1.
        {"ATTR_LIGHT_NORMAL", DQLightProp::Attr(DQLightProp::ATTR_LIGHT_NORMAL)},
    });
}
