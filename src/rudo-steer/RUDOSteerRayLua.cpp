// Script faces of the ray configurations and ray casts: their lengths,
// offsets, masks, sensor settings and worlds (the bases have none).
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerRay.h"

RUDO_LUA_FACE(RUDOSteerRayConfiguration) {}

/// local ray = RUDOSteerSingleRayConfiguration.new()
/// ray:setLength(40)                  -- world units ahead along the velocity
/// -- avoid:setup(cast, ray, 10)
RUDO_LUA_FACE(RUDOSteerSingleRayConfiguration) {
    face.Methods({
        /// (length: number [world units] = 0) -> nothing
        /// The length of the one ray cast ahead along the body's velocity (10 before any call; 0 casts none).
        {"setLength", "UN",
         [](RUDOSteerSingleRayConfiguration& self, RUDOLuaCall& call) { self.mLength = call.Next(0.0f); }},
    });
}

/// local rays = RUDOSteerParallelSideRayConfiguration.new()
/// rays:setLength(40)                 -- world units ahead along the velocity
/// rays:setSideOffset(2)              -- each ray 2 beyond the body's radius, to its side
/// -- avoid:setup(cast, rays, 10)
RUDO_LUA_FACE(RUDOSteerParallelSideRayConfiguration) {
    using P = RUDOSteerParallelSideRayConfiguration;
    face.Methods({
        /// (offset: number [world units] = 1) -> nothing
        /// How far beyond the body's radius, to each side, the two parallel rays run (0 before any call).
        {"setSideOffset", "UN", [](P& self, RUDOLuaCall& call) { self.mSideOffset = call.Next(1.0f); }},
        /// (length: number [world units] = 1) -> nothing
        /// The length of the two rays cast ahead along the body's velocity (10 before any call).
        {"setLength", "UN", [](P& self, RUDOLuaCall& call) { self.mLength = call.Next(1.0f); }},
    });
}

RUDO_LUA_FACE(RUDOSteerRayCast) {}

/// local world = RUDOBox2DWorld.new()
/// local cast = RUDOSteerBox2DRayCast.new()
/// cast:setWorld(world)
/// cast:setCollisionMask(0x0002)      -- rays hit only fixtures of category bit 2 (the walls, say)
/// -- avoid:setup(cast, rays, 10)
RUDO_LUA_FACE(RUDOSteerBox2DRayCast) {
    using R = RUDOSteerBox2DRayCast;
    face.Methods({
        /// (mask: number) -> nothing
        /// Rays hit only fixtures whose category bits share a bit with this mask (0xFFFF before any call; a call without a number is refused and keeps the mask).
        {"setCollisionMask", "UN", [](R& self, RUDOLuaCall& call) { self.mCollisionMask = call.Next(0u); }},
        /// (ignore: boolean = true) -> nothing
        /// Whether rays pass through sensor fixtures.
        {"setIgnoreSensor", "UB", [](R& self, RUDOLuaCall& call) { self.mIgnoreSensors = call.Next(true); }},
        /// (world: RUDOBox2DWorld) -> nothing
        /// The physics world the rays are cast in. A call without an object (nil) is refused and keeps the world set before; an object of another class leaves none, and nothing is hit.
        {"setWorld", "UU", [](R& self, RUDOLuaCall& call) { self.mWorld.Set(&self, call.NextObject<RUDOBox2DWorld>(false)); }},
    });
}
