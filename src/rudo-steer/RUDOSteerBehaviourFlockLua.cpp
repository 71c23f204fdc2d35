// Script faces of separation, cohesion and alignment: "setup" takes the
// proximity (and separation's decay coefficient).
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"

/// local neighbours = RUDOSteerBox2DRadiusProximity.new()
/// neighbours:setRadius(30)           -- world units
/// local separation = RUDOSteerBehaviourSeparation.new()
/// separation:setup(neighbours, 100)  -- full push closer than 10 (the root of 100)
/// -- controller:pushBehaviour(separation)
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

/// local neighbours = RUDOSteerBox2DRadiusProximity.new()
/// neighbours:setRadius(60)           -- world units
/// local cohesion = RUDOSteerBehaviourCohesion.new()
/// cohesion:setup(neighbours)         -- towards the centre of those within 60
/// -- controller:pushBehaviour(cohesion)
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

/// local neighbours = RUDOSteerBox2DRadiusProximity.new()
/// neighbours:setRadius(60)           -- world units
/// local alignment = RUDOSteerBehaviourAlignment.new()
/// alignment:setup(neighbours)        -- moves the way those within 60 move
/// -- controller:pushBehaviour(alignment)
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
