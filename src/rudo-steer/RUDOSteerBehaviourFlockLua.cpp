// Script faces of separation, cohesion and alignment: "setup" takes the
// proximity (and separation's decay coefficient).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"

RUDO_LUA_FACE(RUDOSteerBehaviourSeparation) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourSeparation& self, RUDOLuaCall& call) {
             if (auto* p = call.NextObject<RUDOSteerProximity>(false)) self.mProximity.Set(&self, p);
             self.mDecayCoefficient = call.Next(1.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourCohesion) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourCohesion& self, RUDOLuaCall& call) {
             if (auto* p = call.NextObject<RUDOSteerProximity>(false)) self.mProximity.Set(&self, p);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourAlignment) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourAlignment& self, RUDOLuaCall& call) {
             if (auto* p = call.NextObject<RUDOSteerProximity>(false)) self.mProximity.Set(&self, p);
         }},
    });
}
