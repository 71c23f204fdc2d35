// Script faces of the proximities: the base has the node's rows only; the
// physics proximities take their world, radius, mask and sensor setting.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerProximity.h"

RUDO_LUA_FACE(RUDOSteerProximity) {}

RUDO_LUA_FACE(RUDOSteerBox2DAABBProximity) {
    using P = RUDOSteerBox2DAABBProximity;
    face.Methods({
        {"setWorld", "UU", [](P& self, RUDOLuaCall& call) { self.mWorld.Set(&self, call.NextObject<RUDOBox2DWorld>(false)); }},
        {"setRadius", "UN", [](P& self, RUDOLuaCall& call) { self.mRadius = call.Next(0.0f); }},
        {"setCollisionMask", "UN", [](P& self, RUDOLuaCall& call) { self.mCollisionMask = call.Next(0u); }},
        {"setIgnoreSensor", "UB", [](P& self, RUDOLuaCall& call) { self.mQuery.mIgnoreSensors = call.Next(true); }},
    });
}

RUDO_LUA_FACE(RUDOSteerBox2DRadiusProximity) {}
