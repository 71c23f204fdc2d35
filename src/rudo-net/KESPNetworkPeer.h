// The record a network host keeps of one end of a connection: its own end
// (the local peer), its server, its clients, or other clients it has heard
// of. Only hosts make peers; scripts meet them as event and RPC arguments.
//
// Messages to a peer wait in its send queue until the host flushes it (once
// per step, or at once in the handshake); a full queue is handed to ENet
// before the next message goes in, so nothing is overwritten or sent twice.
// Script face: KESPNetworkPeerLua.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "jb-core/JBLeanList.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-net/KESPNetworkBitStream.h"

struct _ENetPeer;
class KESPNetworkHost;

class KESPNetworkPeer : public RUDOLuaObject {
public:
    RUDO_LUA_ENGINE_CLASS(KESPNetworkPeer)

    enum : uint32_t {
        PEER_STATE_DISCONNECTED = 1,
        PEER_STATE_CONNECTING = 2,
        PEER_STATE_CLIENT = 3,
        PEER_STATE_SERVER = 4,
    };
    static constexpr uint32_t kQueueSlots = 256;

    KESPNetworkPeer() { JB_RTTI_INIT(RUDOLuaObject); }
    ~KESPNetworkPeer() override;

    void Enqueue(std::unique_ptr<KESPNetworkMessage> message);
    // A message of the kind (with the payload) from the host's local peer.
    void Enqueue(uint32_t kind, std::unique_ptr<KESPNetworkBitStream> payload = nullptr);
    // Hands every waiting message to ENet in order (when there is an ENet
    // peer; else they are dropped) and empties the queue.
    void FlushQueue();
    uint32_t Waiting() const { return mWriteCount - mReadCount; }

    bool IsConnected() const { return mState == PEER_STATE_CLIENT || mState == PEER_STATE_SERVER; }
    // The address index key: (IPv4 address << 16) | port.
    uint64_t AddressKey() const { return (static_cast<uint64_t>(mAddress) << 16) | (mPort & 0xFFFFu); }

    _ENetPeer* mENetPeer = nullptr;
    uint32_t mId = 0;
    JBLeanLink<KESPNetworkPeer> mListLink{this};
    std::array<std::unique_ptr<KESPNetworkMessage>, kQueueSlots> mQueue;
    uint32_t mWriteCount = 0;
    uint32_t mReadCount = 0;
    bool mIsLocal = false;
    uint32_t mState = 0;
    uint32_t mAddress = 0;
    uint32_t mPort = 0;
    KESPNetworkHost* mHost = nullptr;  // not held
    // Indexed by address in its host (records that are not are ignored on
    // release).
    bool mIndexedByAddress = false;
    // The server has answered this connection's one password attempt: it
    // is being disconnected and takes no further messages.
    bool mRefused = false;
};
