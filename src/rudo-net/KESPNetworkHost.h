// One endpoint of the client/server network layer: a server that accepts
// clients, or a client connected to one server, over one ENet host.
//
// The host keeps a record (KESPNetworkPeer) of every end it knows, runs the
// handshake with an optional password, hands out ids (server 1, clients 2,
// 3, ... in order of acceptance), tells clients about each other, carries
// remote procedure calls and raises connection events to Lua. The network
// manager makes hosts and calls Update once per step.
//
// Every packet is outside input. Records are made only for ENet
// connections (at most the host's peer count at a time) and, on a client,
// for the clients its server reports (bounded); a reference inside a
// payload only finds records, never makes one. A server takes one password
// attempt per connection: a wrong one is answered with MSG_FAILED and the
// connection is closed. The password is compared in constant time and
// never printed; it is not confidential all the same: it travels in clear
// (range coding is no encryption).
//
// Sections of the implementation: KESPNetworkHost.cpp (records, start,
// connect, shutdown, the step, dispatch, the handshake),
// KESPNetworkHostRPC.cpp (RPC tables and routing). Script face:
// KESPNetworkHostLua.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jb-core/JBLeanList.h"
#include "rudo-net/KESPNetworkBitStream.h"
#include "rudo-net/KESPNetworkPeer.h"
#include "rudo-net/KESPNetworkRPC.h"
#include "rudo-sim/RUDONode.h"

struct _ENetHost;
struct _ENetPeer;

// The clock of the network layer (connect time-outs, discovery time-outs):
// the device time, or a test's own.
struct KESPNetworkClock {
    using Source = double (*)();
    static double Now();
    // null restores the device time.
    static void SetSource(Source source);
};

class KESPNetworkHost : public RUDONode {
public:
    RUDO_LUA_ENGINE_CLASS(KESPNetworkHost)

    enum : uint32_t {
        EVENT_CONNECTION_ACCEPTED = 7,
        EVENT_CONNECTION_CLOSED = 9,
        EVENT_CONNECTION_FAILED = 10,
        EVENT_REMOTE_CONNECTED = 11,
        EVENT_REMOTE_DISCONNECTED = 12,
    };
    static constexpr double kConnectTimeout = 30.0;
    // The most records of other clients a client keeps from its server's
    // reports.
    static constexpr uint32_t kMaxReportedPeers = 4096;
    // The largest packet this format makes: one message with a payload of
    // the widest length.
    static constexpr uint32_t kMaxPacketBytes = 4 + KESPNetworkBitStream::kMaxLength;

    KESPNetworkHost();
    ~KESPNetworkHost() override;

    // --- start, connect, stop -----------------------------------------------------------
    // The address a name (or dotted text) resolves to; 0 when it does not.
    static uint32_t ResolveHostName(const char* text);
    bool CreateENetHost(uint32_t address, uint16_t port, uint32_t peerCount);
    bool StartServer(uint32_t address, uint16_t port, uint32_t maxPeers);
    bool ConnectServer(uint32_t address, uint16_t port, uint16_t localPort);
    bool Shutdown();
    // Only a server, for a connected remote peer.
    bool DisconnectPeer(KESPNetworkPeer* peer);
    void SetPassword(const char* text, size_t length, bool has);

    // --- the step and its messages ------------------------------------------------------
    void Update();
    void Dispatch(KESPNetworkMessage& message);

    // --- records --------------------------------------------------------------------------
    KESPNetworkPeer* CreatePeer(uint32_t address, uint32_t port);
    void AcceptPeer(KESPNetworkPeer* peer);
    void RemovePeer(KESPNetworkPeer* peer);
    void IndexPeer(KESPNetworkPeer* peer);
    void ReleasePeer(KESPNetworkPeer* peer);
    bool CheckPassword(const std::string& text) const;
    KESPNetworkPeer* FindPeerByAddress(uint32_t address, uint32_t port, bool create);
    KESPNetworkPeer* FindPeerById(uint32_t id) const;
    // A wire reference: by id, or by address among the existing records.
    KESPNetworkPeer* ResolvePeerRef(const KESPNetworkPeerRef& ref);

    // --- RPCs (KESPNetworkHostRPC.cpp) ------------------------------------------------
    void RegisterRPC(KESPNetworkRPC* rpc, RUDOLuaState* state);
    KESPNetworkRPC* FindRPCById(uint32_t id) const;
    KESPNetworkRPC* FindRPCByName(const std::string& name) const;
    void SendRPCTable(KESPNetworkPeer* peer);
    void ApplyRPCTable(KESPNetworkMessage& message);
    void RouteAsServer(KESPNetworkRPCCall& call);
    void RouteAsClient(KESPNetworkRPCCall& call);
    void SendRPCCall(KESPNetworkRPCCall& call);
    void SendRPC(KESPNetworkRPC* rpc, lua_State* L, int first);
    void SendRPCTo(KESPNetworkRPC* rpc, KESPNetworkPeer* peer, lua_State* L, int first);
    void ReceiveRPCCall(KESPNetworkMessage& message);

    // --- state ----------------------------------------------------------------------------
    uint32_t GetState() const { return mLocalPeer ? mLocalPeer->mState : KESPNetworkPeer::PEER_STATE_DISCONNECTED; }
    bool IsServer() const { return GetState() == KESPNetworkPeer::PEER_STATE_SERVER; }
    KESPNetworkPeer* GetLocalPeer() const { return LocalPeer(); }
    KESPNetworkPeer* GetServerPeer() const { return mServerPeer; }
    _ENetHost* GetENetHost() const { return mENetHost; }
    // The port the ENet host's socket is bound to (the system's choice for
    // port 0); 0 without a host.
    uint16_t GetBoundPort() const;
    size_t CountRecords() const { return mByAddress.size(); }
    uint32_t GetLastId() const { return mLastId; }

    JBLeanLink<KESPNetworkHost> mManagerLink{this};

private:
    void HandleConnectEvent(_ENetPeer* enetPeer);
    void HandleDisconnectEvent(_ENetPeer* enetPeer);
    void HandleReceiveEvent(_ENetPeer* enetPeer, const uint8_t* data, size_t length);
    // The record of an ENet event's address, made when absent; none when
    // the address belongs to a record of another (older) connection.
    KESPNetworkPeer* RecordForEvent(_ENetPeer* enetPeer, bool create);
    void Fail(uint8_t reason);
    void RefusePeer(KESPNetworkPeer* peer);
    std::unique_ptr<KESPNetworkBitStream> IdentityPayload(const KESPNetworkPeer* peer) const;
    void FireWithPeer(uint32_t eventId, KESPNetworkPeer* peer);

    // This end; made on first use and held for the host's life.
    KESPNetworkPeer* LocalPeer() const;
    mutable KESPNetworkPeer* mLocalPeer = nullptr;
    KESPNetworkPeer* mServerPeer = nullptr;  // not held apart from its record
    _ENetHost* mENetHost = nullptr;
    std::string mPassword;
    bool mHasPassword = false;
    float mConnectStart = 0;
    std::map<uint64_t, KESPNetworkPeer*> mByAddress;
    std::map<uint32_t, KESPNetworkPeer*> mById;
    JBLeanList<KESPNetworkPeer> mPeerList;
    std::map<std::string, KESPNetworkRPC*> mRpcByName;
    std::vector<KESPNetworkRPC*> mRpcs;  // held; registration id = index + 1
    uint32_t mLastId = 1;
    uint32_t mReportedPeers = 0;
};
