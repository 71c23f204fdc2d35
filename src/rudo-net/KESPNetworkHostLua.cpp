// The host's face: start, connect, shutdown, the password, peers, RPCs and
// the connection events. Hosts come only from the network manager.
#include <enet/enet.h>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkHost.h"

namespace {

// A string or number argument as its text; false for anything else.
bool HostArgText(RUDOLuaCall& call, int index, const char*& text, size_t& length) {
    int type = lua_type(call, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
    text = lua_tolstring(call, index, &length);
    return text != nullptr;
}

// The address a name resolves to; 0 when it does not.
uint32_t ResolveHostName(const char* text) {
    ENetAddress address;
    address.host = 0;
    address.port = 0;
    if (enet_address_set_host(&address, text) != 0) return 0;
    return address.host;
}

}  // namespace

RUDO_LUA_FACE(KESPNetworkHost) {
    face.Constants({
        {"EVENT_CONNECTION_ACCEPTED", KESPNetworkHost::EVENT_CONNECTION_ACCEPTED},
        {"EVENT_CONNECTION_CLOSED", KESPNetworkHost::EVENT_CONNECTION_CLOSED},
        {"EVENT_CONNECTION_FAILED", KESPNetworkHost::EVENT_CONNECTION_FAILED},
        {"EVENT_REMOTE_CONNECTED", KESPNetworkHost::EVENT_REMOTE_CONNECTED},
        // The key carries a TAB: scripts have always named it so.
        {"EVENT_REMOTE_DISCONNECTED\t", KESPNetworkHost::EVENT_REMOTE_DISCONNECTED},
    });
    face.Methods({
        {"getStat", "U", [](KESPNetworkHost&, RUDOLuaCall&) {}},
        {"getLocalPeer", "U",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.GetLocalPeer()));
         }},
        {"getServerPeer", "U",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             if (KESPNetworkPeer* server = self.GetServerPeer()) call.Return(static_cast<RUDOLuaObject*>(server));
         }},
        {"setPassword", "U*",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             const char* text = nullptr;
             size_t length = 0;
             if (HostArgText(call, call.Position(), text, length)) self.SetPassword(text, length, true);
             else self.SetPassword("", 0, false);
         }},
        {"startServer", "U***",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             const char* text = nullptr;
             size_t length = 0;
             uint32_t address = HostArgText(call, call.Position(), text, length) ? ResolveHostName(text) : 0;
             call.Skip();
             uint16_t port = static_cast<uint16_t>(call.Next(0u));
             uint32_t maxPeers = call.Next(16u);
             call.Return(self.StartServer(address, port, maxPeers));
         }},
        {"connectServer", "U***",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             uint32_t address = 0;
             if (lua_type(call, call.Position()) == LUA_TSTRING) {
                 address = ResolveHostName(lua_tostring(call, call.Position()));
                 call.Skip();
             } else {
                 address = call.Next(0u);
             }
             uint16_t port = static_cast<uint16_t>(call.Next(21103u));
             uint16_t localPort = static_cast<uint16_t>(call.Next(0u));
             call.Return(self.ConnectServer(address, port, localPort));
         }},
        {"shutdown", "U", [](KESPNetworkHost& self, RUDOLuaCall& call) { call.Return(self.Shutdown()); }},
        {"disconnectPeer", "UU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             call.Return(self.DisconnectPeer(call.NextObject<KESPNetworkPeer>()));
         }},
        {"registerRPC", "UU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) { self.RegisterRPC(call.NextObject<KESPNetworkRPC>(), &call); }},
        {"sendRPC", "UU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             KESPNetworkRPC* rpc = call.NextObject<KESPNetworkRPC>();
             self.SendRPC(rpc, call, call.Position());
         }},
        {"sendRPCTo", "UUU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             KESPNetworkPeer* peer = call.NextObject<KESPNetworkPeer>();
             KESPNetworkRPC* rpc = call.NextObject<KESPNetworkRPC>();
             self.SendRPCTo(rpc, peer, call, call.Position());
         }},
    });
    face.Functions({
        {"getCurrentRPCPeers", nullptr,
         [](RUDOLuaCall& call) {
             KESPNetworkPeer* sender = KESPNetworkCurrentRPC::Sender();
             KESPNetworkPeer* target = KESPNetworkCurrentRPC::Target();
             if (sender) call.Return(static_cast<RUDOLuaObject*>(sender));
             else call.Return(false);
             if (target) call.Return(static_cast<RUDOLuaObject*>(target));
             else call.Return(false);
         }},
    });
}
