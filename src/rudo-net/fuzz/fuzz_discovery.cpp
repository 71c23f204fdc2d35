// LAN discovery datagrams of any bytes, as the discovery actions receive
// them: the first byte picks the receiver (the server action, which answers
// a request carrying its key, or the client action, which takes an answer
// carrying its key) and the key (the game's or none); the rest is one
// datagram sent over the loopback to that receiver's socket, which then
// takes its step. A server's answer is read back by the sender.
#include <enet/enet.h>

#include <cstring>
#include <string>

#include "rudo-net/KESPNetworkBroadcast.h"
#include "testing/JBFuzzLua.h"

namespace {

KESPNetworkBroadcastServer* gServer = nullptr;
KESPNetworkBroadcastClient* gClient = nullptr;
ENetSocket gSender = ENET_SOCKET_NULL;

uint16_t BoundPort(ENetSocket socket) {
    ENetAddress a;
    return enet_socket_get_address(socket, &a) < 0 ? 0 : a.port;
}

// The receivers' sockets stand as OnStart opens them (a server's on its
// game's port, here the system's choice so that runs side by side do not
// meet), without the client's request.
template <class Action>
Action* OpenAction() {
    Action* a = new Action();
    a->Retain();
    a->mSocket = KESPOpenDiscoverySocket(0);
    a->mOpen = a->mSocket != ENET_SOCKET_NULL;
    if (!a->mOpen) abort();
    a->mPort = BoundPort(a->mSocket);
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    if (enet_initialize() != 0) abort();
    gServer = OpenAction<KESPNetworkBroadcastServer>();
    gClient = OpenAction<KESPNetworkBroadcastClient>();
    gSender = KESPOpenDiscoverySocket(0);
    if (gSender == ENET_SOCKET_NULL) abort();
    atexit([] {
        gServer->Release();
        gClient->Release();
        enet_socket_destroy(gSender);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool toServer = (data[0] & 1) != 0;
    const std::string key = (data[0] & 2) ? "" : "lan-game";
    gServer->mKey = gClient->mKey = key;
    ENetAddress to;
    to.host = 0x0100007F;  // 127.0.0.1 in network order
    to.port = toServer ? gServer->mPort : gClient->mPort;
    ENetBuffer b;
    b.data = const_cast<uint8_t*>(data + 1);
    b.dataLength = size - 1;
    if (enet_socket_send(gSender, &to, &b, 1) < 0) return 0;
    if (toServer) {
        gServer->OnUpdate(0);
        uint8_t answer[2048];
        ENetBuffer in;
        in.data = answer;
        in.dataLength = sizeof answer;
        ENetAddress from;
        while (enet_socket_receive(gSender, &from, &in, 1) > 0) {}
    } else {
        uint32_t address = 0;
        uint16_t port = 0;
        gClient->ReceiveReply(address, port);
        // Whatever the step left behind goes, so the next input is read alone.
        while (gClient->ReceiveReply(address, port)) {}
    }
    return 0;
}
