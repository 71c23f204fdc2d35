// Script face of the collision world: the event constants, a pass at once,
// and the callback that hears of overlaps.
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local world = RUDOCollisionWorld.new()
/// world:setCallback(function(event, propA, propB)
///     -- event is RUDOCollisionWorld.OVERLAP_BEGIN, OVERLAP_END or OVERLAP_UPDATE
/// end)
/// world:start()                      -- looks for overlaps every simulation step
/// -- prop:setPartition(world) puts a collision prop in it
RUDO_LUA_FACE(RUDOCollisionWorld) {
    using T = RUDOCollisionWorld;
    face.Constants({
        /// Callback event: two props started overlapping; callback(OVERLAP_BEGIN, propA, propB [, xMin, yMin, zMin,
        /// xMax, yMax, zMax]).
        {"OVERLAP_BEGIN", T::OVERLAP_BEGIN},
        /// Callback event: two props stopped overlapping (or one left the world).
        {"OVERLAP_END", T::OVERLAP_END},
        /// Callback event: two props were found overlapping again in this pass.
        {"OVERLAP_UPDATE", T::OVERLAP_UPDATE},
    });
    face.Methods({
        /// () -> nothing
        /// Runs an overlap pass now, calling the callback, rather than waiting for the started world's next step.
        {"processOverlaps", "U", [](T& self, RUDOLuaCall&) { self.ProcessOverlaps(); }},
        /// (callback: function = nil) -> nothing
        /// The one function told of overlaps: callback(event, propA, propB, ...) with event OVERLAP_BEGIN, OVERLAP_END
        /// or OVERLAP_UPDATE; nil removes it. Start the world (an action) for it to run every step.
        {"setCallback", "U*", [](T& self, RUDOLuaCall& call) { self.SetCallback(call, 2); }},
    });
}
