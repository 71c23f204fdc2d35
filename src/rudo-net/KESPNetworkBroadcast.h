// LAN discovery: two actions over plain datagram sockets, apart from any
// network host.
//
// The request is the byte 0x33 ("3") followed by the key's bytes; a server
// action answers a request of exactly that length with the same bytes, to
// the sender. The client action sends one request (to 255.255.255.255 by
// default) and raises EVENT_BROADCAST_RECEIVED (listener: action, address,
// port) for every answer carrying its key, one datagram per step, until its
// time-out (0: until stopped). What discovery reports is unauthenticated:
// any machine on the network that knows the key can answer. Script faces:
// KESPNetworkBroadcastLua.cpp.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <string>

#include "rudo-sim/RUDOAction.h"

// A datagram socket bound to any address and the port (0: the system's
// choice), broadcast and non-blocking; ENET_SOCKET_NULL when it cannot be
// made or bound.
ENetSocket KESPOpenDiscoverySocket(uint16_t port);

class KESPNetworkBroadcastClient : public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(KESPNetworkBroadcastClient)
    enum : uint32_t { EVENT_BROADCAST_RECEIVED = 7 };
    static constexpr uint8_t kRequestByte = 0x33;
    static constexpr size_t kReceiveBytes = 1024;

    KESPNetworkBroadcastClient() { JB_RTTI_INIT(RUDOAction); }
    ~KESPNetworkBroadcastClient() override;

    bool IsDone() override { return !mOpen; }
    void OnStart() override;
    void OnStop() override;
    void OnUpdate(double step) override;

    void SendRequest();
    bool ReceiveReply(uint32_t& address, uint16_t& port);
    // The port the socket is bound to; 0 when closed.
    uint16_t GetBoundPort() const;

    ENetSocket mSocket = ENET_SOCKET_NULL;
    bool mOpen = false;
    std::string mKey;
    uint16_t mPort = 0;
    uint32_t mAddress = 0;
    float mTimeout = 0;
    float mStart = 0;
};

class KESPNetworkBroadcastServer : public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(KESPNetworkBroadcastServer)

    KESPNetworkBroadcastServer() { JB_RTTI_INIT(RUDOAction); }
    ~KESPNetworkBroadcastServer() override;

    bool IsDone() override { return !mOpen; }
    void OnStart() override;
    void OnStop() override;
    void OnUpdate(double step) override;

    ENetSocket mSocket = ENET_SOCKET_NULL;
    bool mOpen = false;
    std::string mKey;
    uint16_t mPort = 0;
};
