// Script faces of collision avoidance, raycast obstacle avoidance and path
// following: "setup" takes the helper objects and the distances.
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"

/// local neighbours = RUDOSteerBox2DRadiusProximity.new()
/// neighbours:setRadius(50)           -- world units
/// local avoid = RUDOSteerBehaviourCollisionAvoidance.new()
/// avoid:setup(neighbours)            -- away from the first one it would meet
/// -- controller:pushBehaviour(avoid)
RUDO_LUA_FACE(RUDOSteerBehaviourCollisionAvoidance) {
    face.Methods({
        /// (proximity: RUDOSteerProximity) -> nothing
        /// Steers away from the neighbour (among those the proximity finds) the body is heading to meet first, by their radii.
        {"setup", "UU",
         [](RUDOSteerBehaviourCollisionAvoidance& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
         }},
    });
}

/// local world = RUDOBox2DWorld.new()
/// local cast = RUDOSteerBox2DRayCast.new()
/// cast:setWorld(world)
/// local rays = RUDOSteerParallelSideRayConfiguration.new()
/// rays:setLength(40)                 -- world units ahead
/// local avoid = RUDOSteerBehaviourRaycastObstacleAvoidance.new()
/// avoid:setup(cast, rays, 10)        -- keeps 10 world units beyond its radius off a wall
/// -- controller:pushBehaviour(avoid)
RUDO_LUA_FACE(RUDOSteerBehaviourRaycastObstacleAvoidance) {
    face.Methods({
        /// (cast: RUDOSteerRayCast, rays: RUDOSteerRayConfiguration, distance: number [world units] = 1) -> nothing
        /// Casts the rays ahead along the velocity and steers for the point the body's radius plus `distance` out from the nearest hit, along its normal; nothing changes unless both objects are given.
        {"setup", "UUUN",
         [](RUDOSteerBehaviourRaycastObstacleAvoidance& self, RUDOLuaCall& call) {
             auto* cast = call.NextObject<RUDOSteerRayCast>(false);
             auto* rays = call.NextObject<RUDOSteerRayConfiguration>(false);
             if (!cast || !rays) return;
             self.mRayCast.Set(&self, cast);
             self.mRayConfiguration.Set(&self, rays);
             self.mDistanceFromBoundary = call.Next(1.0f);
         }},
    });
}

/// local line = RUDOSteerLinePath.new()
/// line:reservePoints(2)
/// line:setPoint(1, 0, 0)             -- world units
/// line:setPoint(2, 100, 0)
/// local follow = RUDOSteerBehaviourPathFollow.new()
/// follow:setup(line, 20)             -- steers for the point 20 further along than the nearest
/// -- controller:pushBehaviour(follow)
RUDO_LUA_FACE(RUDOSteerBehaviourPathFollow) {
    face.Methods({
        /// (path: RUDOSteerPath, offset: number [world units] = 0) -> nothing
        /// Follows the path: steers for the point `offset` further along it (a distance, not a time; negative goes backwards) than the nearest point; nothing changes unless the first argument is a path.
        {"setup", "UU",
         [](RUDOSteerBehaviourPathFollow& self, RUDOLuaCall& call) {
             if (!RUDOSteerHoldNext(self, call, self.mPath)) return;
             self.mPathOffset = call.Next(0.0f);
         }},
    });
}
