// Script faces of separation, cohesion and alignment: "setup" takes the
// proximity (and separation's decay coefficient).
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"

RUDO_LUA_FACE(RUDOSteerBehaviourSeparation) {
    face.Methods({
        {"setup", "UU*",
         [](RUDOSteerBehaviourSeparation& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
             self.mDecayCoefficient = call.Next(1.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourCohesion) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourCohesion& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourAlignment) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourAlignment& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
         }},
    });
}
