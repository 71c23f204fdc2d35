// The script faces of the event sources: "getListener" and "setListener" on
// instances, and on the class table of a singleton.
#include "rudo-lua/object/RUDOEventSource.h"

RUDO_LUA_FACE(RUDOInstanceEventSource) {
    face.Methods({
        /// (event: number) -> listener: function or nil
        /// The function set for this event id.
        {"getListener", "UN",
         [](RUDOInstanceEventSource& self, RUDOLuaCall& call) {
             if (!self.PushListener(call.Next(0u), call)) lua_pushnil(call);
             call.Returned(1);
         }},
        /// (event: number, listener: function = nil) -> nothing
        /// Calls `listener` when the event happens (the class's EVENT_* ids); most events pass the object first. nil removes it.
        {"setListener", "UN*", [](RUDOInstanceEventSource& self, RUDOLuaCall& call) { self.SetListener(call, 2); }},
    });
}

// The event id is the first number among the first two arguments, so the
// dot and colon forms both work whatever the caller passes first.
RUDO_LUA_FACE(RUDOGlobalEventSource) {
    face.Methods({
        /// (event: number) -> listener: function or nil
        /// The function set for this event id on the singleton.
        {"getListener", "",
         [](RUDOGlobalEventSource& self, RUDOLuaCall& call) {
             int idx = RUDOGlobalEventSource::FindEventIdIndex(call);
             if (idx == 0 || !self.PushListener(call.GetValue<unsigned int>(idx, 0), call)) lua_pushnil(call);
             call.Returned(1);
         }},
        /// (event: number, listener: function = nil) -> nothing
        /// Calls `listener` when the singleton's event happens (the class's EVENT_* ids, as Class.setListener(Class.EVENT_X, f)); nil removes it.
        {"setListener", "",
         [](RUDOGlobalEventSource& self, RUDOLuaCall& call) {
             int idx = RUDOGlobalEventSource::FindEventIdIndex(call);
             if (idx != 0) self.SetListener(call, idx);
         }},
    });
}
