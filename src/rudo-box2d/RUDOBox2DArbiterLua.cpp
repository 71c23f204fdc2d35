// Script face of the contact arbiter: what a collision handler reads of the
// contact being reported.
#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-lua/object/RUDOLuaFace.h"

void RUDOBox2DArbiter::FillInterfaceTable(RUDOLuaState& state) {
    lua_pushcfunction(state, &RUDOLuaObject::NewUnsupported);
    lua_setfield(state, -2, "new");
}

RUDO_LUA_FACE(RUDOBox2DArbiter) {
    using A = RUDOBox2DArbiter;
    face.Constants({
        /// All four collision phases (the default phase mask of setCollisionHandler).
        {"ALL", A::ALL},
        /// Collision phase: two fixtures started touching.
        {"BEGIN", A::BEGIN},
        /// Collision phase: two fixtures stopped touching.
        {"END", A::END},
        /// Collision phase: a touching contact is about to be solved this step (the handler may disable it, as for
        /// one-way platforms).
        {"PRE_SOLVE", A::PRE_SOLVE},
        /// Collision phase: a contact was solved; the impulses are known.
        {"POST_SOLVE", A::POST_SOLVE},
    });
    face.Methods({
        /// () -> nx: number, ny: number
        /// The contact's normal, a unit vector pointing from the other fixture toward the one whose handler runs.
        /// Meaningful inside a collision handler only.
        {"getContactNormal", "U",
         [](A& self, RUDOLuaCall& call) {
             // Always from the other fixture toward the one whose handler runs.
             float s = self.mFromFixtureA ? -1.0f : 1.0f;
             call.Return(self.mContactNormal[0] * s, self.mContactNormal[1] * s);
         }},
        /// () -> x1: number [world units], y1: number, x2: number, y2: number
        /// The contact's points in the world, up to two (none when the fixtures' shapes do not touch yet or for
        /// sensors). Read it in a collision handler.
        {"getContactPoints", "U",
         [](A& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             for (uint32_t i = 0; i < self.mContactPointCount && i < 2; ++i)
                 call.Return(self.mContactPoints[i][0] / u, self.mContactPoints[i][1] / u);
         }},
        /// () -> separation1: number [world units], separation2: number
        /// How far apart the shapes are at each contact point (negative: overlapping); one result per point.
        {"getContactSeparations", "U",
         [](A& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             for (uint32_t i = 0; i < self.mContactPointCount && i < 2; ++i)
                 call.Return(self.mContactSeparations[i] / u);
         }},
        /// () -> impulse: number
        /// How hard the contact pushed the fixtures apart in this step (for impact sounds and breakable things); set in
        /// the POST_SOLVE phase, 0 before it.
        {"getNormalImpulse", "U",
         [](A& self, RUDOLuaCall& call) { call.Return(self.mNormalImpulse / self.GetUnitsToMeters()); }},
        /// () -> impulse: number
        /// The friction impulse of the contact in this step; set in the POST_SOLVE phase.
        {"getTangentImpulse", "U",
         [](A& self, RUDOLuaCall& call) { call.Return(self.mTangentImpulse / self.GetUnitsToMeters()); }},
        /// (enabled: boolean = false) -> nothing
        /// Switches the current contact off (or on) for this step: call it in a PRE_SOLVE handler to let a body pass
        /// through. Outside a handler it does nothing; with no argument it disables.
        {"setContactEnabled", "U*",
         [](A& self, RUDOLuaCall& call) {
             bool enabled = call.Next(false);
             // Outside a handler there is no contact to touch.
             if (self.mContact) self.mContact->SetEnabled(enabled);
         }},
    });
}
