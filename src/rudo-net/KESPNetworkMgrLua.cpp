// The manager's face: making hosts.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkMgr.h"

RUDO_LUA_FACE(KESPNetworkMgr) {
    face.Methods({
        {"createHost", nullptr,
         [](KESPNetworkMgr& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.CreateHost()));
         }},
        {"getStat", nullptr, [](KESPNetworkMgr&, RUDOLuaCall&) {}},
    });
}
