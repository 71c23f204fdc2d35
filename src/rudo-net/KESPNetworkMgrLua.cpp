// The manager's face: making hosts.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkMgr.h"

/// local client = KESPNetworkMgr.createHost()                 -- updated once per step from now on
/// local started = client:connectServer("127.0.0.1", 21103)   -- true: connecting has begun
RUDO_LUA_FACE(KESPNetworkMgr) {
    face.Methods({
        /// () -> host: KESPNetworkHost
        /// Makes a network host, updated once per simulation step from then on: make it a server with `startServer` or a client with `connectServer`. Call it with a dot.
        {"createHost", nullptr,
         [](KESPNetworkMgr& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.CreateHost()));
         }},
        /// () -> nothing
        /// Does nothing.
        {"getStat", nullptr, [](KESPNetworkMgr&, RUDOLuaCall&) {}},
    });
}
