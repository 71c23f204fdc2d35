// Script face of the steering behaviour: its controller, its group, the
// enabled flag and the weight its group blends it with.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerController.h"

RUDO_LUA_FACE(RUDOSteerBehaviour) {
    using B = RUDOSteerBehaviour;
    face.Methods({
        /// () -> controller: RUDOSteerController or nil
        /// The controller whose tree holds this behaviour (up through its groups); nil outside one.
        {"getOwner", "U",
         [](B& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetController())); }},
        /// () -> group: RUDOSteerBehaviourGroup or nil
        /// The group that holds this behaviour.
        {"getParent", "U", [](B& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mParent)); }},
        /// () -> enabled: boolean
        /// Whether the behaviour's group takes it into account.
        {"isEnabled", "U", [](B& self, RUDOLuaCall& call) { call.Return(self.mEnabled); }},
        /// (enabled: boolean = true) -> nothing
        /// Switches the behaviour on or off without taking it out of its group.
        {"setEnabled", "UB", [](B& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
        /// (weight: number = 1) -> nothing
        /// The behaviour's share when its group blends (priority groups ignore it).
        {"setWeight", "UN", [](B& self, RUDOLuaCall& call) { self.mWeight = call.Next(1.0f); }},
    });
}
