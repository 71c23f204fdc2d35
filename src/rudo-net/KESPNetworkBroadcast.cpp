/*
 * Finds servers on the local network by sending a keyed datagram and listening for its echo. The
 * client opens a socket on a port the system picks and sends its request on start, then looks for
 * one answer per update; the server binds the known port and returns matching requests to their
 * sender. Both keep mOpen in step with mSocket: it guards each update, decides IsDone, and lets
 * stop and destructor share one close routine.
 */
#include "rudo-net/KESPNetworkBroadcast.h"

#include <cstring>

#include "rudo-net/KESPNetworkHost.h"

ENetSocket KESPOpenDiscoverySocket(uint16_t port) {
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return ENET_SOCKET_NULL;
    // Set before the bind, since it affects whether the bind may share a port already in use.
    enet_socket_set_option(socket, ENET_SOCKOPT_REUSEADDR, 1);
    ENetAddress any;
    any.host = ENET_HOST_ANY;
    any.port = port;
    if (enet_socket_bind(socket, &any) < 0) {
        enet_socket_destroy(socket);
        return ENET_SOCKET_NULL;
    }
    // Sending to the broadcast address needs the first option; the second makes a receive return
    // at once, so an update never waits for the network.
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    return socket;
}

namespace {

// Both arguments are reset, so the destructor may follow OnStop without destroying the socket
// twice.
void CloseDiscoverySocket(ENetSocket& socket, bool& open) {
    if (!open) return;
    enet_socket_shutdown(socket, ENET_SOCKET_SHUTDOWN_READ);
    enet_socket_destroy(socket);
    socket = ENET_SOCKET_NULL;
    open = false;
}

// One datagram, when one waits; its length, or -1 (nothing, an error, or
// one too long for the buffer).
int ReceiveDiscoveryDatagram(ENetSocket socket, uint8_t* buffer, size_t size, ENetAddress& from) {
    ENetBuffer b;
    b.data = buffer;
    b.dataLength = size;
    int n = enet_socket_receive(socket, &from, &b, 1);
    // ENet returns 0 when nothing is waiting, so 0 is folded into -1 with the errors.
    return n > 0 ? n : -1;
}

// The length test comes first, so memcmp stays within the bytes received. This is a prefix match:
// with the key "abc", "3abcd" passes too.
bool CarriesKey(const uint8_t* data, int length, const std::string& key) {
    return length >= static_cast<int>(key.size()) + 1 && data[0] == KESPNetworkBroadcastClient::kRequestByte &&
           memcmp(data + 1, key.data(), key.size()) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Client

KESPNetworkBroadcastClient::~KESPNetworkBroadcastClient() { CloseDiscoverySocket(mSocket, mOpen); }

void KESPNetworkBroadcastClient::OnStart() {
    RUDOAction::OnStart();
    // A second start while open would overwrite mSocket and lose the open one. Port 0 means no
    // target is set; the action stays closed and IsDone is true.
    if (mOpen || mPort == 0) return;
    mSocket = KESPOpenDiscoverySocket(0);
    if (mSocket == ENET_SOCKET_NULL) return;
    mOpen = true;
    mStart = static_cast<float>(KESPNetworkClock::Now());
    SendRequest();
}

void KESPNetworkBroadcastClient::SendRequest() {
    std::string request(1, static_cast<char>(kRequestByte));
    request += mKey;
    ENetAddress to;
    // mAddress has the same form as the address ReceiveReply gives out, so a reported address can
    // be used here.
    to.host = mAddress ? mAddress : ENET_HOST_BROADCAST;
    to.port = mPort;
    ENetBuffer b;
    b.data = &request[0];
    b.dataLength = request.size();
    enet_socket_send(mSocket, &to, &b, 1);  // a failed send is not reported
}

// A datagram that does not match is consumed and dropped, with both outputs left alone. The port
// is the one the answer was sent from, which for the server action below is its discovery port.
bool KESPNetworkBroadcastClient::ReceiveReply(uint32_t& address, uint16_t& port) {
    uint8_t buffer[kReceiveBytes];
    ENetAddress from;
    int n = ReceiveDiscoveryDatagram(mSocket, buffer, sizeof buffer, from);
    if (n < 0 || !CarriesKey(buffer, n, mKey)) return false;
    address = from.host;
    port = from.port;
    return true;
}

void KESPNetworkBroadcastClient::OnUpdate(double) {
    if (!mOpen) return;
    uint32_t address = 0;
    uint16_t port = 0;
    // Taken before the time-out test, so an answer already waiting in the last step is still
    // reported.
    if (ReceiveReply(address, port)) FireListenerWithSelf(EVENT_BROADCAST_RECEIVED, address, static_cast<uint32_t>(port));
    if (mTimeout > 0 && static_cast<float>(KESPNetworkClock::Now()) - mStart > mTimeout) Stop();
}

void KESPNetworkBroadcastClient::OnStop() {
    RUDOAction::OnStop();
    CloseDiscoverySocket(mSocket, mOpen);
}

// The client binds port 0, so the actual number has to be asked from the socket.
uint16_t KESPNetworkBroadcastClient::GetBoundPort() const {
    if (!mOpen) return 0;
    ENetAddress bound;
    return enet_socket_get_address(mSocket, &bound) < 0 ? 0 : bound.port;
}

// ---------------------------------------------------------------------------
// Server

KESPNetworkBroadcastServer::~KESPNetworkBroadcastServer() { CloseDiscoverySocket(mSocket, mOpen); }

void KESPNetworkBroadcastServer::OnStart() {
    RUDOAction::OnStart();
    if (mPort == 0 || mOpen) return;
    mSocket = KESPOpenDiscoverySocket(mPort);
    // A failed bind, for instance on a taken port, leaves the action closed and so done.
    mOpen = mSocket != ENET_SOCKET_NULL;
}

void KESPNetworkBroadcastServer::OnUpdate(double) {
    if (!mOpen) return;
    // Room for the request byte and a key of up to 1023 bytes.
    uint8_t buffer[KESPNetworkBroadcastClient::kReceiveBytes];
    ENetAddress from;
    int n = ReceiveDiscoveryDatagram(mSocket, buffer, sizeof buffer, from);
    // The exact length rules out the longer keys that CarriesKey lets through: a server with "abc"
    // does not answer a request for "abcd".
    if (n == static_cast<int>(mKey.size()) + 1 && CarriesKey(buffer, n, mKey)) {
        ENetBuffer b;
        b.data = buffer;
        b.dataLength = static_cast<size_t>(n);
        enet_socket_send(mSocket, &from, &b, 1);
    }
}

void KESPNetworkBroadcastServer::OnStop() {
    RUDOAction::OnStop();
    CloseDiscoverySocket(mSocket, mOpen);
}
