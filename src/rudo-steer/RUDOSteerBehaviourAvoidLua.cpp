// Script faces of collision avoidance, raycast obstacle avoidance and path
// following: "setup" takes the helper objects and the distances.
#include "rudo-steer/RUDOSteerLuaSupport.h"
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"

RUDO_LUA_FACE(RUDOSteerBehaviourCollisionAvoidance) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourCollisionAvoidance& self, RUDOLuaCall& call) {
             RUDOSteerHoldNext(self, call, self.mProximity);
         }},
    });
}

RUDO_LUA_FACE(RUDOSteerBehaviourRaycastObstacleAvoidance) {
    face.Methods({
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

RUDO_LUA_FACE(RUDOSteerBehaviourPathFollow) {
    face.Methods({
        // The number is a distance along the path from the nearest point, in world
        // units: the point steered for lies that far ahead (negative: behind).
        {"setup", "UU",
         [](RUDOSteerBehaviourPathFollow& self, RUDOLuaCall& call) {
             if (!RUDOSteerHoldNext(self, call, self.mPath)) return;
             self.mPathOffset = call.Next(0.0f);
         }},
    });
}
