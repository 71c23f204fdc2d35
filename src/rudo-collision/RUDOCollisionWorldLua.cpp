// Script face of the collision world: the event constants, a pass at once,
// and the callback that hears of overlaps.
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOCollisionWorld) {
    using T = RUDOCollisionWorld;
    face.Constants({
        {"OVERLAP_BEGIN", T::OVERLAP_BEGIN},
        {"OVERLAP_END", T::OVERLAP_END},
        {"OVERLAP_UPDATE", T::OVERLAP_UPDATE},
    });
    face.Methods({
        {"processOverlaps", "U", [](T& self, RUDOLuaCall&) { self.ProcessOverlaps(); }},
        {"setCallback", "U*", [](T& self, RUDOLuaCall& call) { self.SetCallback(call, 2); }},
    });
}
