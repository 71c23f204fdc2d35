/*
 * Queues outgoing messages by write count and hands them to ENet in that order, either when the
 * owner flushes or when a new message finds the queue full.
 */
#include "rudo-net/KESPNetworkPeer.h"

#include <enet/enet.h>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-net/KESPNetworkHost.h"

KESPNetworkPeer::~KESPNetworkPeer() { mListLink.Remove(); }

void KESPNetworkPeer::Enqueue(std::unique_ptr<KESPNetworkMessage> message) {
    if (!message) return;
    // A full queue goes out first: the new message may take no slot still
    // waiting.
    if (Waiting() >= kQueueSlots) FlushQueue();
    // Flushing resets both counts, so with 256 messages waiting the next one triggers a flush and
    // lands in slot 0.
    mQueue[mWriteCount % kQueueSlots] = std::move(message);
    ++mWriteCount;
}

void KESPNetworkPeer::Enqueue(uint32_t kind, std::unique_ptr<KESPNetworkBitStream> payload) {
    KESPNetworkPeer* from = mHost ? mHost->GetLocalPeer() : nullptr;
    Enqueue(std::unique_ptr<KESPNetworkMessage>(new KESPNetworkMessage(kind, from, std::move(payload))));
}

void KESPNetworkPeer::FlushQueue() {
    for (uint32_t position = mReadCount; position != mWriteCount; ++position) {
        std::unique_ptr<KESPNetworkMessage> message = std::move(mQueue[position % kQueueSlots]);
        if (!message || !mENetPeer) continue;
        ENetPacket* packet = message->ToPacket();
        if (!packet) {
            jb_printf("message too large to send: kind %u\n", message->mKind);
            continue;
        }
        // ENet owns the packet once the send succeeds; after a failure it is still ours to
        // destroy.
        if (enet_peer_send(mENetPeer, message->mChannel, packet) < 0) enet_packet_destroy(packet);
    }
    mReadCount = mWriteCount = 0;
}
