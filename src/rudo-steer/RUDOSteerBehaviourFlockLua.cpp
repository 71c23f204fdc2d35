// Script faces of separation, cohesion and alignment: "setup" takes the
// proximity (and separation's decay coefficient).
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"

RUDO_LUA_FACE(RUDOSteerBehaviourSeparation) {
    face.Methods({
        /// (proximity: RUDOSteerProximity, decay: number = 1) -> nothing
        /// Steers away from the neighbours the proximity finds, at full acceleration closer than √decay and with decay ÷ distance² of it beyond; the coefficient is stored whatever the first argument.
        {"setup", "UU*",
         [](RUDOSteerBehaviourSeparation& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
             self.mDecayCoefficient = call.Next(1.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourCohesion) {
    face.Methods({
        /// (proximity: RUDOSteerProximity) -> nothing
        /// Steers towards the centre of the neighbours the proximity finds.
        {"setup", "UU",
         [](RUDOSteerBehaviourCohesion& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourAlignment) {
    face.Methods({
        /// (proximity: RUDOSteerProximity) -> nothing
        /// Steers to move the way the neighbours the proximity finds move, on average.
        {"setup", "UU",
         [](RUDOSteerBehaviourAlignment& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
         }},
    });
}
