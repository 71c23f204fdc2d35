// Script face of the metaball particle system: "init", "pushSprite3D" and
// "updateMesh" beside the particle system's own rows.
#include "kesp-fx/DQMetaballParticleSystem.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local blobs = DQMetaballParticleSystem.new()
/// blobs:init(32)             -- cells per axis: more is smoother and slower
/// blobs:reserveSprites(16)
/// blobs:pushSprite3D(0, 0)   -- a ball at the centre (the surface spans -100 to 100)
/// blobs:updateMesh()
RUDO_LUA_FACE(DQMetaballParticleSystem) {
    using T = DQMetaballParticleSystem;
    // The class table holds the particle system's constants too.
    face.Constants({
        /// Draw order: older particles first (as RUDOParticleSystem.ORDER_NORMAL).
        {"ORDER_NORMAL", T::ORDER_NORMAL},
        /// Draw order: newest first (as RUDOParticleSystem.ORDER_REVERSE).
        {"ORDER_REVERSE", T::ORDER_REVERSE},
    });
    face.Methods({
        /// (resolution: number = 10) -> nothing
        /// Sets up the metaball surface with this many cells per axis (more is smoother and slower) and an empty sprite
        /// deck; call it before pushing sprites or particles.
        {"init", "UN", [](T& self, RUDOLuaCall& call) { self.Init(call.Next(int32_t(10))); }},
        /// (x: number = 0, y: number = 0, z: number = 0, xRot: number [degrees] = 0, yRot: number = 0, zRot: number = 0, xScale: number = 1, yScale: number = 1, zScale: number = 1) -> pushed: boolean
        /// Adds one ball at (x, y, z) (the surface spans -100 to 100 in each axis, the prop's transform on top); its
        /// opacity is its weight. A started system clears its sprites every step, so push them each step. False without
        /// a deck or sprite pool, or when the pool is capped and full.
        {"pushSprite3D", "UNN*******",
         [](T& self, RUDOLuaCall& call) {
             float loc[3], rot[3], scale[3];
             for (float& v : loc) v = call.Next(0.0f);
             for (float& v : rot) v = call.Next(0.0f);
             for (float& v : scale) v = call.Next(1.0f);
             call.Return(self.PushSprite3D(loc, rot, scale));
         }},
        /// () -> nothing
        /// Rebuilds the surface from the sprites now, rather than at the next update.
        {"updateMesh", "U", [](T& self, RUDOLuaCall&) { self.RebuildMesh(); }},
    });
}
