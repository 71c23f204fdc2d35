// Script face of the light prop: its two read-only attributes.
#include "kesp-game/DQLightProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQLightProp) {
    face.Constants({
        {"ATTR_LIGHT_POS", DQLightProp::Attr(DQLightProp::ATTR_LIGHT_POS)},
        {"ATTR_LIGHT_NORMAL", DQLightProp::Attr(DQLightProp::ATTR_LIGHT_NORMAL)},
    });
}
