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

/// local finder = KESPNetworkBroadcastClient.new()
/// finder:init(21104, "my-game", 5)   -- listens 5 seconds for servers with this key
/// finder:setListener(KESPNetworkBroadcastClient.EVENT_BROADCAST_RECEIVED, function(action, address, port) end)
/// finder:start()
RUDO_LUA_FACE(KESPNetworkBroadcastClient) {
    face.Constants({
        /// Event, listener(action, address, port): a server on the local network answered the discovery with the same key; address is its IPv4 address as a number.
        {"EVENT_BROADCAST_RECEIVED", KESPNetworkBroadcastClient::EVENT_BROADCAST_RECEIVED},
    });
    face.Methods({
        /// (port: number = 0, key: string = "", timeout: number [seconds] = 0, address: number = broadcast) -> nothing
        /// Sets up the discovery: the port the servers' discovery answers on, the game's key, how long to listen (0: until stopped) and where to send (every machine on the local network by default). Start the action to send; each answer raises EVENT_BROADCAST_RECEIVED.
        {"init", "UNS**",
         [](KESPNetworkBroadcastClient& self, RUDOLuaCall& call) {
             self.mPort = static_cast<uint16_t>(call.Next(0u));
             self.mKey = DiscoveryKeyArg(call);
             self.mTimeout = call.Next(0.0f);
             self.mAddress = call.Next(0u);
         }},
    });
}

/// local beacon = KESPNetworkBroadcastServer.new()
/// beacon:init(21104, "my-game")   -- the port discovery is answered on, and the game's key
/// beacon:start()                  -- beside a running server
RUDO_LUA_FACE(KESPNetworkBroadcastServer) {
    face.Methods({
        /// (port: number = 0, key: string = "") -> nothing
        /// Sets the port to answer discovery on and the game's key; start the action beside a running server so clients with the same key find it.
        {"init", "UNS",
         [](KESPNetworkBroadcastServer& self, RUDOLuaCall& call) {
             self.mPort = static_cast<uint16_t>(call.Next(0u));
             self.mKey = DiscoveryKeyArg(call);
         }},
    });
}
