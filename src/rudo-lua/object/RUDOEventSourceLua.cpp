// The script faces of the event sources: "getListener" and "setListener" on
// instances, and on the class table of a singleton.
#include "rudo-lua/object/RUDOEventSource.h"

RUDO_LUA_FACE(RUDOInstanceEventSource) {
    face.Methods({
        {"getListener", "UN",
         [](RUDOInstanceEventSource& self, RUDOLuaCall& call) {
             if (!self.PushListener(call.Next(0u), call)) lua_pushnil(call);
             call.Returned(1);
         }},
        {"setListener", "UN", [](RUDOInstanceEventSource& self, RUDOLuaCall& call) { self.SetListener(call, 2); }},
    });
}

// The event id is the first number among the first two arguments, so the
// dot and colon forms both work whatever the caller passes first.
RUDO_LUA_FACE(RUDOGlobalEventSource) {
    face.Methods({
        {"getListener", "",
         [](RUDOGlobalEventSource& self, RUDOLuaCall& call) {
             int idx = RUDOGlobalEventSource::FindEventIdIndex(call);
             if (idx == 0 || !self.PushListener(call.GetValue<unsigned int>(idx, 0), call)) lua_pushnil(call);
             call.Returned(1);
         }},
        {"setListener", "",
         [](RUDOGlobalEventSource& self, RUDOLuaCall& call) {
             int idx = RUDOGlobalEventSource::FindEventIdIndex(call);
             if (idx != 0) self.SetListener(call, idx);
         }},
    });
}
