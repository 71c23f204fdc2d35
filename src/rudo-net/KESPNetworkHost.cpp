// The network host: records, start and connect, shutdown, the per-step
// service, message dispatch and the handshake.
//
// Sections: clock; construction; records; start, connect, shutdown; the
// step; dispatch; accepting and removing.
#include "rudo-net/KESPNetworkHost.h"

#include <enet/enet.h>

#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-util/JBDeviceTime.h"

// ---------------------------------------------------------------------------
// Clock

namespace {
KESPNetworkClock::Source sNetworkClock = nullptr;
}

double KESPNetworkClock::Now() { return sNetworkClock ? sNetworkClock() : JBDeviceTime::GetTimeInSeconds(); }
void KESPNetworkClock::SetSource(Source source) { sNetworkClock = source; }

// ---------------------------------------------------------------------------
// Construction

// The class registration makes throw-away hosts: the local peer is made on
// first use, not here.
KESPNetworkHost::KESPNetworkHost() { JB_RTTI_INIT(RUDONode); }

// At runtime close every hold is dropped first and the objects go in any
// order: the destructor touches only what this host still holds (its peer
// list holds only live records: a record leaves it when it dies).
KESPNetworkHost::~KESPNetworkHost() {
    if (mENetHost) {
        for (JBLeanLink<KESPNetworkPeer>* link = mPeerList.Head(); link; link = link->Next()) {
            KESPNetworkPeer* peer = link->Owner();
            if (GetRetainCount(peer) == 0) continue;
            peer->Enqueue(KESPNetworkMessage::MSG_DISCONNECT);
            peer->FlushQueue();
        }
        enet_host_flush(mENetHost);
        enet_host_destroy(mENetHost);
        mENetHost = nullptr;
    }
    mPeerList.Clear();
    std::vector<KESPNetworkPeer*> records;
    for (auto& entry : mByAddress)
        if (GetRetainCount(entry.second) > 0) records.push_back(entry.second);
    mByAddress.clear();
    mById.clear();
    for (KESPNetworkPeer* peer : records) {
        peer->mENetPeer = nullptr;
        peer->mHost = nullptr;
        LuaRelease(peer);
    }
    for (KESPNetworkRPC* rpc : mRpcs) {
        if (GetRetainCount(rpc) == 0) continue;
        if (rpc->mHost == this) rpc->mHost = nullptr;
        LuaRelease(rpc);
    }
    mRpcs.clear();
    if (mLocalPeer && GetRetainCount(mLocalPeer) > 0) {
        mLocalPeer->mHost = nullptr;
        LuaRelease(mLocalPeer);
    }
    mManagerLink.Remove();
}

KESPNetworkPeer* KESPNetworkHost::LocalPeer() const {
    if (!mLocalPeer) {
        KESPNetworkHost* self = const_cast<KESPNetworkHost*>(this);
        mLocalPeer = new KESPNetworkPeer;
        mLocalPeer->mIsLocal = true;
        mLocalPeer->mState = KESPNetworkPeer::PEER_STATE_DISCONNECTED;
        mLocalPeer->mHost = self;
        self->LuaRetain(mLocalPeer);
    }
    return mLocalPeer;
}

void KESPNetworkHost::SetPassword(const char* text, size_t length, bool has) {
    mPassword.assign(text ? text : "", text ? length : 0);
    mHasPassword = has;
}

// ---------------------------------------------------------------------------
// Records

KESPNetworkPeer* KESPNetworkHost::CreatePeer(uint32_t address, uint32_t port) {
    KESPNetworkPeer* peer = new KESPNetworkPeer;
    peer->mState = KESPNetworkPeer::PEER_STATE_CONNECTING;
    peer->mAddress = address;
    peer->mPort = port & 0xFFFFu;
    peer->mHost = this;
    LuaRetain(peer);
    mByAddress[peer->AddressKey()] = peer;
    peer->mIndexedByAddress = true;
    return peer;
}

void KESPNetworkHost::IndexPeer(KESPNetworkPeer* peer) {
    mById[peer->mId] = peer;
    mPeerList.PushBack(&peer->mListLink);
}

void KESPNetworkHost::ReleasePeer(KESPNetworkPeer* peer) {
    if (!peer || peer == LocalPeer() || peer->mHost != this) return;
    peer->mListLink.Remove();
    auto a = mByAddress.find(peer->AddressKey());
    if (a != mByAddress.end() && a->second == peer) mByAddress.erase(a);
    auto i = mById.find(peer->mId);
    if (i != mById.end() && i->second == peer) mById.erase(i);
    if (peer->mENetPeer) enet_peer_reset(peer->mENetPeer);
    peer->mENetPeer = nullptr;
    peer->mIndexedByAddress = false;
    if (mServerPeer == peer) mServerPeer = nullptr;
    // A record Lua still holds outlives its host: it keeps no pointer back.
    peer->mHost = nullptr;
    LuaRelease(peer);
}

KESPNetworkPeer* KESPNetworkHost::FindPeerByAddress(uint32_t address, uint32_t port, bool create) {
    port &= 0xFFFFu;
    if (address == LocalPeer()->mAddress && port == LocalPeer()->mPort) return LocalPeer();
    auto it = mByAddress.find((static_cast<uint64_t>(address) << 16) | port);
    if (it != mByAddress.end()) return it->second;
    return create ? CreatePeer(address, port) : nullptr;
}

KESPNetworkPeer* KESPNetworkHost::FindPeerById(uint32_t id) const {
    auto it = mById.find(id);
    return it == mById.end() ? nullptr : it->second;
}

KESPNetworkPeer* KESPNetworkHost::ResolvePeerRef(const KESPNetworkPeerRef& ref) {
    if (!ref.present) return nullptr;
    if (ref.byId) return FindPeerById(ref.id);
    // A reference inside a payload never makes a record: the address is
    // whatever the remote end wrote.
    return FindPeerByAddress(ref.address, ref.port, false);
}

bool KESPNetworkHost::CheckPassword(const std::string& text) const {
    if (!mHasPassword) return false;
    // Constant time in the bytes compared: every position of the longer of
    // the two is visited, whatever matches.
    const std::string& a = text;
    const std::string& b = mPassword;
    size_t n = a.size() > b.size() ? a.size() : b.size();
    volatile unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        diff = diff | (x ^ y);
    }
    return diff == 0;
}

// ---------------------------------------------------------------------------
// Start, connect, shutdown

uint32_t KESPNetworkHost::ResolveHostName(const char* text) {
    ENetAddress address;
    address.host = 0;
    address.port = 0;
    if (enet_address_set_host(&address, text) != 0) return 0;
    return address.host;
}

bool KESPNetworkHost::CreateENetHost(uint32_t address, uint16_t port, uint32_t peerCount) {
    if (mENetHost) return false;
    ENetAddress bind;
    bind.host = address;
    bind.port = port;
    mENetHost = enet_host_create(&bind, peerCount, 4, 0, 0);
    if (!mENetHost) return false;
    enet_host_compress_with_range_coder(mENetHost);
    // No message of this format needs more: a peer cannot make the host
    // reassemble anything larger.
    mENetHost->maximumPacketSize = kMaxPacketBytes;
    LocalPeer()->mAddress = address;
    LocalPeer()->mPort = port;
    return true;
}

bool KESPNetworkHost::StartServer(uint32_t address, uint16_t port, uint32_t maxPeers) {
    if (GetState() != KESPNetworkPeer::PEER_STATE_DISCONNECTED) return false;
    if (!CreateENetHost(address, port, maxPeers)) return false;
    LocalPeer()->mId = 1;
    LocalPeer()->mState = KESPNetworkPeer::PEER_STATE_SERVER;
    for (KESPNetworkRPC* rpc : mRpcs) rpc->mWireId = rpc->mRegistrationId;
    IndexPeer(LocalPeer());
    mServerPeer = LocalPeer();
    return true;
}

bool KESPNetworkHost::ConnectServer(uint32_t address, uint16_t port, uint16_t localPort) {
    if (GetState() != KESPNetworkPeer::PEER_STATE_DISCONNECTED) return false;
    if (!CreateENetHost(0, localPort, 2)) return false;
    ENetAddress server;
    server.host = address;
    server.port = port;
    ENetPeer* enetPeer = enet_host_connect(mENetHost, &server, 4, 0);
    if (!enetPeer) return false;
    KESPNetworkPeer* record = FindPeerByAddress(enetPeer->address.host, enetPeer->address.port, true);
    if (record == LocalPeer()) record = CreatePeer(enetPeer->address.host, enetPeer->address.port);
    if (!record->mENetPeer) record->mENetPeer = enetPeer;
    mServerPeer = record;
    LocalPeer()->mState = KESPNetworkPeer::PEER_STATE_CONNECTING;
    mConnectStart = static_cast<float>(KESPNetworkClock::Now());
    return true;
}

bool KESPNetworkHost::Shutdown() {
    if (mENetHost) {
        for (JBLeanLink<KESPNetworkPeer>* link = mPeerList.Head(); link; link = link->Next()) {
            link->Owner()->Enqueue(KESPNetworkMessage::MSG_DISCONNECT);
            link->Owner()->FlushQueue();
        }
        enet_host_flush(mENetHost);
        enet_host_destroy(mENetHost);
        mENetHost = nullptr;
        LocalPeer()->mState = KESPNetworkPeer::PEER_STATE_DISCONNECTED;
    }
    mPeerList.Clear();
    mById.clear();
    mServerPeer = nullptr;
    std::vector<KESPNetworkPeer*> records;
    for (auto& entry : mByAddress) records.push_back(entry.second);
    for (KESPNetworkPeer* peer : records) {
        peer->mENetPeer = nullptr;  // went with the ENet host
        ReleasePeer(peer);
    }
    mByAddress.clear();
    return true;
}

uint16_t KESPNetworkHost::GetBoundPort() const {
    if (!mENetHost) return 0;
    ENetAddress bound;
    if (enet_socket_get_address(mENetHost->socket, &bound) < 0) return 0;
    return bound.port;
}

// ---------------------------------------------------------------------------
// The step

void KESPNetworkHost::Fail(uint8_t reason) {
    LocalPeer()->mState = KESPNetworkPeer::PEER_STATE_DISCONNECTED;
    if (mServerPeer) ReleasePeer(mServerPeer);
    mServerPeer = nullptr;
    FireListenerWithSelf(EVENT_CONNECTION_FAILED, static_cast<uint32_t>(reason));
}

void KESPNetworkHost::Update() {
    if (!mENetHost) return;
    JBStrongPtr<KESPNetworkHost> hold(this);
    if (GetState() == KESPNetworkPeer::PEER_STATE_CONNECTING &&
        static_cast<float>(KESPNetworkClock::Now()) - mConnectStart > kConnectTimeout) {
        Fail(KESPNetworkMessage::FAIL_TIMED_OUT);
    }
    ENetHost* host = mENetHost;
    ENetEvent event;
    // A listener may shut the host down (or start it again): the loop ends
    // with the ENet host it began with.
    while (host && mENetHost == host && enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: HandleConnectEvent(event.peer); break;
            case ENET_EVENT_TYPE_DISCONNECT: HandleDisconnectEvent(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE:
                HandleReceiveEvent(event.peer, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            default: break;
        }
    }
    if (!mENetHost) return;
    for (JBLeanLink<KESPNetworkPeer>* link = mPeerList.Head(); link; link = link->Next()) link->Owner()->FlushQueue();
    // The host's node update is this step itself (the manager runs it once
    // per step), so the host does not schedule itself for a second one.
}

KESPNetworkPeer* KESPNetworkHost::RecordForEvent(ENetPeer* enetPeer, bool create) {
    KESPNetworkPeer* record = FindPeerByAddress(enetPeer->address.host, enetPeer->address.port, false);
    if (!record && create) record = CreatePeer(enetPeer->address.host, enetPeer->address.port);
    if (!record || record == LocalPeer()) return nullptr;
    if (!record->mENetPeer) record->mENetPeer = enetPeer;
    // The address of a record that speaks through another connection: an
    // older connection from the same address, which is no longer its own.
    if (record->mENetPeer != enetPeer) return nullptr;
    return record;
}

void KESPNetworkHost::HandleConnectEvent(ENetPeer* enetPeer) {
    KESPNetworkPeer* record = RecordForEvent(enetPeer, true);
    if (!record) return;
    KESPNetworkMessage message(KESPNetworkMessage::MSG_CONNECT, record);
    Dispatch(message);
}

void KESPNetworkHost::HandleDisconnectEvent(ENetPeer* enetPeer) {
    KESPNetworkPeer* record = RecordForEvent(enetPeer, false);
    if (!record) return;
    JBStrongPtr<KESPNetworkPeer> hold(record);
    // ENet has reset its peer already: the record lets go of it first.
    record->mENetPeer = nullptr;
    if (!IsServer() && record != mServerPeer) {
        // A connection to a client from anyone but its server: nothing
        // was said on it, and its record goes unless the server reported it.
        if (record->mId == 0) ReleasePeer(record);
        return;
    }
    KESPNetworkMessage message(KESPNetworkMessage::MSG_DISCONNECT, record);
    Dispatch(message);
}

void KESPNetworkHost::HandleReceiveEvent(ENetPeer* enetPeer, const uint8_t* data, size_t length) {
    KESPNetworkPeer* record = RecordForEvent(enetPeer, true);
    if (!record || length > kMaxPacketBytes) return;
    JBStrongPtr<KESPNetworkPeer> hold(record);
    ENetHost* host = mENetHost;
    KESPNetworkBitStream in(data, static_cast<uint32_t>(length));
    while (in.Cursor() < in.Bits()) {
        std::unique_ptr<KESPNetworkMessage> message = in.ReadMessage();
        if (!message) break;
        if (message->mKind == KESPNetworkMessage::MSG_CONNECT) continue;
        message->mPeer = record;
        Dispatch(*message);
        // The record was let go, or the host shut down, by what ran.
        if (record->mHost != this || mENetHost != host) break;
    }
}

// ---------------------------------------------------------------------------
// Dispatch

void KESPNetworkHost::FireWithPeer(uint32_t eventId, KESPNetworkPeer* peer) {
    FireListenerWithSelf(eventId, static_cast<RUDOLuaObject*>(peer));
}

std::unique_ptr<KESPNetworkBitStream> KESPNetworkHost::IdentityPayload(const KESPNetworkPeer* peer) const {
    std::unique_ptr<KESPNetworkBitStream> payload(new KESPNetworkBitStream);
    payload->Write(peer->mId);
    payload->Write(peer->mAddress);
    payload->Write(static_cast<uint16_t>(peer->mPort));
    return payload;
}

namespace {

struct NetIdentity {
    uint32_t id = 0, address = 0;
    uint16_t port = 0;
};

NetIdentity ReadNetIdentity(const KESPNetworkMessage& message) {
    NetIdentity who;
    if (KESPNetworkBitStream* in = message.mPayload.get()) {
        in->Read(who.id);
        in->Read(who.address);
        in->Read(who.port);
    }
    return who;
}

}  // namespace

void KESPNetworkHost::Dispatch(KESPNetworkMessage& message) {
    KESPNetworkPeer* peer = message.mPeer;
    if (!peer) return;
    const uint32_t kind = message.mKind;
    if (!IsServer()) {
        if (peer != mServerPeer) return;
    } else {
        switch (kind) {
            case KESPNetworkMessage::MSG_RPC_TABLE:
            case KESPNetworkMessage::MSG_PASSWORD_REQUEST:
            case KESPNetworkMessage::MSG_ACCEPTED:
            case KESPNetworkMessage::MSG_FAILED:
            case KESPNetworkMessage::MSG_REMOTE_JOINED:
            case KESPNetworkMessage::MSG_REMOTE_LEFT: return;
            default: break;
        }
        // A refused connection is on its way out: only its end counts.
        if (peer->mRefused && kind != KESPNetworkMessage::MSG_DISCONNECT) return;
    }
    const bool connecting = peer->mState == KESPNetworkPeer::PEER_STATE_CONNECTING;
    switch (kind) {
        case KESPNetworkMessage::MSG_RPC_CALL: ReceiveRPCCall(message); break;
        case KESPNetworkMessage::MSG_RPC_TABLE: ApplyRPCTable(message); break;
        case KESPNetworkMessage::MSG_CONNECT:
            if (!IsServer() || !connecting) break;
            if (mHasPassword) {
                peer->Enqueue(KESPNetworkMessage::MSG_PASSWORD_REQUEST);
                peer->FlushQueue();
            } else {
                AcceptPeer(peer);
            }
            break;
        case KESPNetworkMessage::MSG_PASSWORD_REQUEST:
            if (GetState() != KESPNetworkPeer::PEER_STATE_CONNECTING) break;
            {
                std::unique_ptr<KESPNetworkBitStream> payload(new KESPNetworkBitStream);
                payload->WriteString(mPassword);
                peer->Enqueue(KESPNetworkMessage::MSG_PASSWORD, std::move(payload));
                peer->FlushQueue();
            }
            break;
        case KESPNetworkMessage::MSG_PASSWORD:
            if (!connecting) break;
            {
                std::string text = message.mPayload ? message.mPayload->ReadString() : std::string();
                if (CheckPassword(text)) AcceptPeer(peer);
                else RefusePeer(peer);
            }
            break;
        case KESPNetworkMessage::MSG_DISCONNECT:
            if (IsServer()) {
                RemovePeer(peer);
            } else {
                JBStrongPtr<KESPNetworkPeer> hold(peer);
                FireWithPeer(EVENT_CONNECTION_CLOSED, peer);
                if (mServerPeer == peer) {
                    ReleasePeer(peer);
                    mServerPeer = nullptr;
                }
            }
            break;
        case KESPNetworkMessage::MSG_ACCEPTED: {
            // Only the answer to this client's own connect: a second one
            // would re-number a connected client.
            if (GetState() != KESPNetworkPeer::PEER_STATE_CONNECTING) break;
            NetIdentity who = ReadNetIdentity(message);
            LocalPeer()->mId = who.id;
            peer->mState = KESPNetworkPeer::PEER_STATE_SERVER;
            peer->mId = 1;
            LocalPeer()->mState = KESPNetworkPeer::PEER_STATE_CLIENT;
            IndexPeer(LocalPeer());
            IndexPeer(peer);
            FireWithPeer(EVENT_CONNECTION_ACCEPTED, peer);
            break;
        }
        case KESPNetworkMessage::MSG_FAILED: {
            uint8_t reason = 0;
            if (message.mPayload) message.mPayload->Read(reason);
            Fail(reason);
            break;
        }
        case KESPNetworkMessage::MSG_LEAVE:
            if (IsServer()) RemovePeer(peer);
            break;
        case KESPNetworkMessage::MSG_REMOTE_JOINED: {
            NetIdentity who = ReadNetIdentity(message);
            KESPNetworkPeer* record = FindPeerByAddress(who.address, who.port, false);
            if (!record) {
                if (mByAddress.size() >= kMaxReportedPeers) break;
                record = CreatePeer(who.address, who.port);
            }
            // The server cannot report this client or itself as another.
            if (record == LocalPeer() || record == mServerPeer) break;
            auto old = mById.find(record->mId);
            if (old != mById.end() && old->second == record) mById.erase(old);
            record->mId = who.id;
            if (who.id != 0 && FindPeerById(who.id) == nullptr) mById[who.id] = record;
            FireWithPeer(EVENT_REMOTE_CONNECTED, record);
            break;
        }
        case KESPNetworkMessage::MSG_REMOTE_LEFT: {
            NetIdentity who = ReadNetIdentity(message);
            KESPNetworkPeer* record = FindPeerByAddress(who.address, who.port, false);
            if (!record || record == LocalPeer() || record == mServerPeer) break;
            JBStrongPtr<KESPNetworkPeer> hold(record);
            if (record->mId == who.id) {
                FireWithPeer(EVENT_REMOTE_DISCONNECTED, record);
                record->mState = KESPNetworkPeer::PEER_STATE_DISCONNECTED;
            }
            ReleasePeer(record);
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Accepting and removing

void KESPNetworkHost::AcceptPeer(KESPNetworkPeer* peer) {
    peer->mId = ++mLastId;
    peer->mState = KESPNetworkPeer::PEER_STATE_CLIENT;
    IndexPeer(peer);
    for (JBLeanLink<KESPNetworkPeer>* link = mPeerList.Head(); link; link = link->Next()) {
        if (link->Owner() != peer) link->Owner()->Enqueue(KESPNetworkMessage::MSG_REMOTE_JOINED, IdentityPayload(peer));
    }
    SendRPCTable(peer);
    peer->Enqueue(KESPNetworkMessage::MSG_ACCEPTED, IdentityPayload(peer));
    FireWithPeer(EVENT_CONNECTION_ACCEPTED, peer);
}

void KESPNetworkHost::RefusePeer(KESPNetworkPeer* peer) {
    std::unique_ptr<KESPNetworkBitStream> reason(new KESPNetworkBitStream);
    reason->Write(static_cast<uint8_t>(KESPNetworkMessage::FAIL_WRONG_PASSWORD));
    peer->Enqueue(KESPNetworkMessage::MSG_FAILED, std::move(reason));
    peer->FlushQueue();
    // One attempt per connection: the answer goes out, then the connection
    // closes; its record stays (taking nothing) until ENet reports the end.
    peer->mRefused = true;
    if (peer->mENetPeer) enet_peer_disconnect_later(peer->mENetPeer, 0);
}

void KESPNetworkHost::RemovePeer(KESPNetworkPeer* peer) {
    if (!peer || peer == LocalPeer()) return;
    if (peer->mId == 0) {
        ReleasePeer(peer);
        return;
    }
    JBStrongPtr<KESPNetworkPeer> hold(peer);
    for (JBLeanLink<KESPNetworkPeer>* link = mPeerList.Head(); link; link = link->Next()) {
        if (link->Owner() != peer) link->Owner()->Enqueue(KESPNetworkMessage::MSG_REMOTE_LEFT, IdentityPayload(peer));
    }
    FireWithPeer(EVENT_CONNECTION_CLOSED, peer);
    if (peer->mHost != this) return;  // the listener let it go already
    if (peer->mENetPeer && mENetHost) {
        // What is queued for it goes out, then the disconnect; the record
        // lets go of the ENet peer without resetting it, so that ENet can
        // still tell the client (a reset would drop both).
        peer->FlushQueue();
        enet_peer_disconnect(peer->mENetPeer, 0);
        peer->mENetPeer = nullptr;
    }
    ReleasePeer(peer);
}

bool KESPNetworkHost::DisconnectPeer(KESPNetworkPeer* peer) {
    if (!IsServer() || !peer || peer == LocalPeer() || peer->mHost != this || !peer->mENetPeer) return false;
    RemovePeer(peer);
    return true;
}
