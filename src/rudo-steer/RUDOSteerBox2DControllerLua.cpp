// Script face of the Box2D steering controller: its body, its collision
// mask and the two efficiencies.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBox2DController.h"

RUDO_LUA_FACE(RUDOSteerBox2DController) {
    using C = RUDOSteerBox2DController;
    face.Methods({
        {"getEfficiency", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mLinearEfficiency, self.mAngularEfficiency); }},
        {"setBody", "UU", [](C& self, RUDOLuaCall& call) { self.SetBody(call.NextObject<RUDOBox2DBody>(false)); }},
        {"setCollisionMask", "UN", [](C& self, RUDOLuaCall& call) { self.mCollisionMask = call.Next(0xFFFFu); }},
        {"setEfficiency", "U**",
         [](C& self, RUDOLuaCall& call) {
             self.mLinearEfficiency = call.Next(self.mLinearEfficiency);
             self.mAngularEfficiency = call.Next(self.mAngularEfficiency);
         }},
    });
}
