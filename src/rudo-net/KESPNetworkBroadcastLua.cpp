// The discovery actions' faces: their settings.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkBroadcast.h"

namespace {

std::string DiscoveryKeyArg(RUDOLuaCall& call) {
    size_t n = 0;
    const char* key = lua_type(call, call.Position()) == LUA_TSTRING ? lua_tolstring(call, call.Position(), &n) : nullptr;
    call.Skip();
    return key ? std::string(key, n) : std::string();
}

}  // namespace

RUDO_LUA_FACE(KESPNetworkBroadcastClient) {
    face.Constants({{"EVENT_BROADCAST_RECEIVED", KESPNetworkBroadcastClient::EVENT_BROADCAST_RECEIVED}});
    face.Methods({
        {"init", "UNS**",
         [](KESPNetworkBroadcastClient& self, RUDOLuaCall& call) {
             self.mPort = static_cast<uint16_t>(call.Next(0u));
             self.mKey = DiscoveryKeyArg(call);
             self.mTimeout = call.Next(0.0f);
             self.mAddress = call.Next(0u);
         }},
    });
}

RUDO_LUA_FACE(KESPNetworkBroadcastServer) {
    face.Methods({
        {"init", "UNS",
         [](KESPNetworkBroadcastServer& self, RUDOLuaCall& call) {
             self.mPort = static_cast<uint16_t>(call.Next(0u));
             self.mKey = DiscoveryKeyArg(call);
         }},
    });
}
