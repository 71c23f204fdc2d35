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
    face.Constants({{"ALL", A::ALL}, {"BEGIN", A::BEGIN}, {"END", A::END}, {"PRE_SOLVE", A::PRE_SOLVE},
                    {"POST_SOLVE", A::POST_SOLVE}});
    face.Methods({
        {"getContactNormal", "U",
         [](A& self, RUDOLuaCall& call) {
             // Always from the other fixture toward the one whose handler runs.
             float s = self.mFromFixtureA ? -1.0f : 1.0f;
             call.Return(self.mContactNormal[0] * s, self.mContactNormal[1] * s);
         }},
        {"getContactPoints", "U",
         [](A& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             for (uint32_t i = 0; i < self.mContactPointCount && i < 2; ++i)
                 call.Return(self.mContactPoints[i][0] / u, self.mContactPoints[i][1] / u);
         }},
        {"getContactSeparations", "U",
         [](A& self, RUDOLuaCall& call) {
             float u = self.GetUnitsToMeters();
             for (uint32_t i = 0; i < self.mContactPointCount && i < 2; ++i)
                 call.Return(self.mContactSeparations[i] / u);
         }},
        {"getNormalImpulse", "U",
         [](A& self, RUDOLuaCall& call) { call.Return(self.mNormalImpulse / self.GetUnitsToMeters()); }},
        {"getTangentImpulse", "U",
         [](A& self, RUDOLuaCall& call) { call.Return(self.mTangentImpulse / self.GetUnitsToMeters()); }},
        {"setContactEnabled", "U*",
         [](A& self, RUDOLuaCall& call) {
             bool enabled = call.Next(false);
             // Outside a handler there is no contact to touch.
             if (self.mContact) self.mContact->SetEnabled(enabled);
         }},
    });
}
