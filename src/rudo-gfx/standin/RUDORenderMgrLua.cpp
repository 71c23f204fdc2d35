// The render manager stand-in's script face: its asynchronous switch.
#include "rudo-gfx/standin/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDORenderMgr) {
    face.Methods({
        {"setAsync", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { self.mAsync = call.Next(false) ? 1 : 0; }},
        {"isAsync", "", [](RUDORenderMgr& self, RUDOLuaCall& call) { call.Return(self.mAsync.load() == 1); }},
    });
}
