// The peer's face: its identity and connection state; peers are made only
// by hosts.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkPeer.h"

RUDO_LUA_FACE(KESPNetworkPeer) {
    face.Constants({
        {"PEER_STATE_DISCONNECTED", KESPNetworkPeer::PEER_STATE_DISCONNECTED},
        {"PEER_STATE_CONNECTING", KESPNetworkPeer::PEER_STATE_CONNECTING},
        {"PEER_STATE_CLIENT", KESPNetworkPeer::PEER_STATE_CLIENT},
        {"PEER_STATE_SERVER", KESPNetworkPeer::PEER_STATE_SERVER},
    });
    face.Methods({
        {"getContextHost", "U",
         [](KESPNetworkPeer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mHost));
         }},
        {"getHostIP", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mAddress); }},
        {"getPort", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mPort); }},
        {"getState", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mState); }},
        {"isConnected", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.IsConnected()); }},
        {"isLocal", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mIsLocal); }},
    });
}
