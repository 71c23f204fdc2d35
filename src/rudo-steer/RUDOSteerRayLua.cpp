// Script faces of the ray configurations and ray casts: their lengths,
// offsets, masks, sensor settings and worlds (the bases have none).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerRay.h"

RUDO_LUA_FACE(RUDOSteerRayConfiguration) {}

RUDO_LUA_FACE(RUDOSteerSingleRayConfiguration) {
    face.Methods({
        {"setLength", "UN",
         [](RUDOSteerSingleRayConfiguration& self, RUDOLuaCall& call) { self.mLength = call.Next(0.0f); }},
    });
}

RUDO_LUA_FACE(RUDOSteerParallelSideRayConfiguration) {
    using P = RUDOSteerParallelSideRayConfiguration;
    face.Methods({
        {"setSideOffset", "UN", [](P& self, RUDOLuaCall& call) { self.mSideOffset = call.Next(1.0f); }},
        {"setLength", "UN", [](P& self, RUDOLuaCall& call) { self.mLength = call.Next(1.0f); }},
    });
}

RUDO_LUA_FACE(RUDOSteerRayCast) {}

RUDO_LUA_FACE(RUDOSteerBox2DRayCast) {
    using R = RUDOSteerBox2DRayCast;
    face.Methods({
        {"setCollisionMask", "UN", [](R& self, RUDOLuaCall& call) { self.mCollisionMask = call.Next(0u); }},
        {"setIgnoreSensor", "UB", [](R& self, RUDOLuaCall& call) { self.mIgnoreSensors = call.Next(true); }},
        {"setWorld", "UU", [](R& self, RUDOLuaCall& call) { self.mWorld.Set(&self, call.NextObject<RUDOBox2DWorld>(false)); }},
    });
}
