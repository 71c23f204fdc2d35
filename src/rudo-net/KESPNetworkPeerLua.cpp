// The peer's face: its identity and connection state; peers are made only
// by hosts.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkPeer.h"

/// local server = KESPNetworkMgr.createHost()
/// server:startServer("127.0.0.1", 0)   -- 0: the system picks the port
/// local peer = server:getLocalPeer()   -- this end's own peer
/// local port = peer:getPort()
RUDO_LUA_FACE(KESPNetworkPeer) {
    face.Constants({
        /// Peer state: not connected.
        {"PEER_STATE_DISCONNECTED", KESPNetworkPeer::PEER_STATE_DISCONNECTED},
        /// Peer state: a client waiting for the server to accept it.
        {"PEER_STATE_CONNECTING", KESPNetworkPeer::PEER_STATE_CONNECTING},
        /// Peer state: a connected client.
        {"PEER_STATE_CLIENT", KESPNetworkPeer::PEER_STATE_CLIENT},
        /// Peer state: the server.
        {"PEER_STATE_SERVER", KESPNetworkPeer::PEER_STATE_SERVER},
    });
    face.Methods({
        /// () -> host: KESPNetworkHost
        /// The host that knows this peer.
        {"getContextHost", "U",
         [](KESPNetworkPeer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mHost));
         }},
        /// () -> address: number
        /// The peer's IPv4 address as a number.
        {"getHostIP", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mAddress); }},
        /// () -> port: number
        /// The peer's port.
        {"getPort", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mPort); }},
        /// () -> state: number
        /// One of the PEER_STATE_ constants.
        {"getState", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mState); }},
        /// () -> connected: boolean
        /// Whether the peer is connected (a client or the server).
        {"isConnected", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.IsConnected()); }},
        /// () -> local: boolean
        /// Whether this is the host's own peer (the one `getLocalPeer` gives).
        {"isLocal", "U", [](KESPNetworkPeer& self, RUDOLuaCall& call) { call.Return(self.mIsLocal); }},
    });
}
