// The host's face: start, connect, shutdown, the password, peers, RPCs and
// the connection events. Hosts come only from the network manager.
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

}  // namespace

/// local server = KESPNetworkMgr.createHost()
/// local chat = KESPNetworkRPC.new()
/// chat:init("chat", function(text) end, KESPNetworkRPC.RPC_MODE_ALL)
/// server:registerRPC(chat)                                   -- before starting, on every end
/// local ok = server:startServer("127.0.0.1", 21103)          -- false when the port is taken
RUDO_LUA_FACE(KESPNetworkHost) {
    face.Constants({
        /// Event, listener(host, peer): on a server a client was accepted (its peer); on a client this client was accepted (the server's peer). RPCs may be sent from then on.
        {"EVENT_CONNECTION_ACCEPTED", KESPNetworkHost::EVENT_CONNECTION_ACCEPTED},
        /// Event, listener(host, peer): on a server a client left or was disconnected; on a client the connection to the server ended.
        {"EVENT_CONNECTION_CLOSED", KESPNetworkHost::EVENT_CONNECTION_CLOSED},
        /// Event, listener(host, reason): on a client the connection was refused or timed out; reason 0 timed out (30 seconds), 3 wrong password. Call `shutdown` before connecting again.
        {"EVENT_CONNECTION_FAILED", KESPNetworkHost::EVENT_CONNECTION_FAILED},
        /// Event, listener(host, peer): on a client another client joined the server.
        {"EVENT_REMOTE_CONNECTED", KESPNetworkHost::EVENT_REMOTE_CONNECTED},
        // The key carries a TAB: scripts have always named it so.
        /// Event, listener(host, peer): on a client another client left the server. The key ends in a TAB character: write it `KESPNetworkHost["EVENT_REMOTE_DISCONNECTED\t"]`.
        {"EVENT_REMOTE_DISCONNECTED\t", KESPNetworkHost::EVENT_REMOTE_DISCONNECTED},
    });
    face.Methods({
        /// () -> nothing
        /// Does nothing.
        {"getStat", "U", [](KESPNetworkHost&, RUDOLuaCall&) {}},
        /// () -> peer: KESPNetworkPeer
        /// This end's own peer: its id is 1 on a server, the id the server handed out on a client.
        {"getLocalPeer", "U",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.GetLocalPeer()));
         }},
        /// () -> peer: KESPNetworkPeer or nothing
        /// On a client, the peer of the server it connects to; nothing on a server or before `connectServer`.
        {"getServerPeer", "U",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             if (KESPNetworkPeer* server = self.GetServerPeer()) call.Return(static_cast<RUDOLuaObject*>(server));
         }},
        /// (password: string = none) -> nothing
        /// The password a server asks of every client and a client answers with (a number counts as its text); without one, none is asked or given. Set it before starting. It travels unencrypted: it keeps strangers out, it protects nothing.
        {"setPassword", "U*",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             const char* text = nullptr;
             size_t length = 0;
             if (HostArgText(call, call.Position(), text, length)) self.SetPassword(text, length, true);
             else self.SetPassword("", 0, false);
         }},
        /// (address: string = any, port: number = 0, maxPeers: number = 16) -> ok: boolean
        /// Makes this host a server listening on the address (a name or dotted text, as "127.0.0.1"; a name that does not resolve listens on every address) and port (0: the system picks one), accepting up to maxPeers clients. False when the port cannot be bound or the host already runs (call `shutdown` first).
        {"startServer", "U***",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             const char* text = nullptr;
             size_t length = 0;
             uint32_t address =
                 HostArgText(call, call.Position(), text, length) ? KESPNetworkHost::ResolveHostName(text) : 0;
             call.Skip();
             uint16_t port = static_cast<uint16_t>(call.Next(0u));
             uint32_t maxPeers = call.Next(16u);
             call.Return(self.StartServer(address, port, maxPeers));
         }},
        /// (address: string or number = 0, port: number = 21103, localPort: number = 0) -> ok: boolean
        /// Makes this host a client and starts connecting to a server; true means it started, not that it connected: wait for EVENT_CONNECTION_ACCEPTED (or EVENT_CONNECTION_FAILED). Does not block. False when the host already runs (call `shutdown` first).
        {"connectServer", "U***",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             const uint32_t address = lua_type(call, call.Position()) == LUA_TSTRING
                                          ? KESPNetworkHost::ResolveHostName(call.Next<const char*>(""))
                                          : call.Next(0u);
             uint16_t port = static_cast<uint16_t>(call.Next(21103u));
             uint16_t localPort = static_cast<uint16_t>(call.Next(0u));
             call.Return(self.ConnectServer(address, port, localPort));
         }},
        /// () -> ok: true
        /// Disconnects everyone and closes the socket; the host can then start again (a new server hands out ids after the last it gave).
        {"shutdown", "U", [](KESPNetworkHost& self, RUDOLuaCall& call) { call.Return(self.Shutdown()); }},
        /// (peer: KESPNetworkPeer) -> ok: boolean
        /// On a server, disconnects a client (EVENT_CONNECTION_CLOSED follows); false on a client or for the server's own peer.
        {"disconnectPeer", "UU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             call.Return(self.DisconnectPeer(call.NextObject<KESPNetworkPeer>()));
         }},
        /// (rpc: KESPNetworkRPC) -> nothing
        /// Makes the RPC known to the host, by its name; register the same RPCs on the server and every client before starting, since a client learns the server's list when it connects.
        {"registerRPC", "UU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) { self.RegisterRPC(call.NextObject<KESPNetworkRPC>(), &call); }},
        /// (rpc: KESPNetworkRPC, argument...: any) -> nothing
        /// Calls the RPC with these arguments where its mode says (RPC_MODE_SERVER on the server; OTHER on every other end; ALL also here), through the server. Arguments travel by the RPC's `setArgs` types. Does not block: the call runs at the other ends in a later step.
        {"sendRPC", "UU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             KESPNetworkRPC* rpc = call.NextObject<KESPNetworkRPC>();
             self.SendRPC(rpc, call, call.Position());
         }},
        /// (peer: KESPNetworkPeer, rpc: KESPNetworkRPC, argument...: any) -> nothing
        /// Calls the RPC at one peer only (here at once when the peer is this end's own).
        {"sendRPCTo", "UUU",
         [](KESPNetworkHost& self, RUDOLuaCall& call) {
             KESPNetworkPeer* peer = call.NextObject<KESPNetworkPeer>();
             KESPNetworkRPC* rpc = call.NextObject<KESPNetworkRPC>();
             self.SendRPCTo(rpc, peer, call, call.Position());
         }},
    });
    face.Functions({
        /// () -> sender: KESPNetworkPeer or false, target: KESPNetworkPeer or false
        /// Class function: inside an RPC's function, the peer that sent the call and the peer it was sent to (false for one that is none); false, false outside one.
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
