// Script faces of collision avoidance, raycast obstacle avoidance and path
// following: "setup" takes the helper objects and the distances.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"

RUDO_LUA_FACE(RUDOSteerBehaviourCollisionAvoidance) {
    face.Methods({
        {"setup", "UU",
         [](RUDOSteerBehaviourCollisionAvoidance& self, RUDOLuaCall& call) {
             if (auto* p = call.NextObject<RUDOSteerProximity>(false)) self.mProximity.Set(&self, p);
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
        {"setup", "UU",
         [](RUDOSteerBehaviourPathFollow& self, RUDOLuaCall& call) {
             auto* path = call.NextObject<RUDOSteerPath>(false);
             if (!path) return;
             self.mPath.Set(&self, path);
             self.mPathOffset = call.Next(0.0f);
         }},
    });
}
