// Script face of the steering behaviour: its controller, its group, the
// enabled flag and the weight its group blends it with.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerController.h"

RUDO_LUA_FACE(RUDOSteerBehaviour) {
    using B = RUDOSteerBehaviour;
    face.Methods({
        {"getOwner", "U",
         [](B& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetController())); }},
        {"getParent", "U", [](B& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mParent)); }},
        {"isEnabled", "U", [](B& self, RUDOLuaCall& call) { call.Return(self.mEnabled); }},
        {"setEnabled", "UB", [](B& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
        {"setWeight", "UN", [](B& self, RUDOLuaCall& call) { self.mWeight = call.Next(1.0f); }},
    });
}
