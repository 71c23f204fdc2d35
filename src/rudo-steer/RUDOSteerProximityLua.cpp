// Script faces of the proximities: the base has the node's rows only; the
// physics proximities take their world, radius, mask and sensor setting.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerProximity.h"

RUDO_LUA_FACE(RUDOSteerProximity) {}

/// local neighbours = RUDOSteerBox2DAABBProximity.new()
/// neighbours:setRadius(40)           -- a square 80 world units across round the body
/// neighbours:setIgnoreSensor(true)
/// -- separation:setup(neighbours)
RUDO_LUA_FACE(RUDOSteerBox2DAABBProximity) {
    using P = RUDOSteerBox2DAABBProximity;
    face.Methods({
        /// (world: RUDOBox2DWorld) -> nothing
        /// The physics world to search for neighbours; anything else leaves none (the steered body's own world is searched then).
        {"setWorld", "UU", [](P& self, RUDOLuaCall& call) { self.mWorld.Set(&self, call.NextObject<RUDOBox2DWorld>(false)); }},
        /// (radius: number [world units] = 0) -> nothing
        /// Neighbours are the controlled bodies within a square of this half-side round the body (a circle for the radius proximity); 10 before any call.
        {"setRadius", "UN", [](P& self, RUDOLuaCall& call) { self.mRadius = call.Next(0.0f); }},
        /// (mask: number) -> nothing
        /// Only fixtures whose category bits share a bit with this mask count (0xFFFF before any call; a call without a number is refused and keeps the mask).
        {"setCollisionMask", "UN", [](P& self, RUDOLuaCall& call) { self.mCollisionMask = call.Next(0u); }},
        /// (ignore: boolean = true) -> nothing
        /// Whether sensor fixtures are passed over.
        {"setIgnoreSensor", "UB", [](P& self, RUDOLuaCall& call) { self.mQuery.mIgnoreSensors = call.Next(true); }},
    });
}

/// local neighbours = RUDOSteerBox2DRadiusProximity.new()
/// neighbours:setRadius(40)           -- a circle of 40 world units round the body
/// -- cohesion:setup(neighbours)
RUDO_LUA_FACE(RUDOSteerBox2DRadiusProximity) {}
