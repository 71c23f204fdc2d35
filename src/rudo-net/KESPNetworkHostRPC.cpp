// The host's RPC side: registration, the server's RPC table and its
// application on a client, and routing calls (run here, send, forward,
// relay).
#include <enet/enet.h>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-net/KESPNetworkHost.h"

// Holds the RPC and numbers it by its place in mRpcs, counted from 1: the first one registered
// gets 1, so 0 never names an RPC. Registration has to end before the host starts.
void KESPNetworkHost::RegisterRPC(KESPNetworkRPC* rpc, RUDOLuaState* state) {
    if (!rpc) return;
    if (mENetHost) {
        RUDOLogMgr::LogF(state, LOG_ERROR, "NET ERROR: cannot register RPC after host started.\n");
        return;
    }
    LuaRetain(rpc);
    mRpcs.push_back(rpc);
    rpc->mHost = this;
    rpc->mRegistrationId = static_cast<uint16_t>(mRpcs.size());
    mRpcByName.emplace(rpc->mName, rpc);  // a name already there keeps its first RPC
}

// Reverses the numbering of RegisterRPC: with three RPCs, ids 1 to 3 give mRpcs[0] to mRpcs[2],
// while 0 and 4 give null. Decode passes ids straight from the wire, hence the range test.
KESPNetworkRPC* KESPNetworkHost::FindRPCById(uint32_t id) const {
    return id >= 1 && id <= mRpcs.size() ? mRpcs[id - 1] : nullptr;
}

KESPNetworkRPC* KESPNetworkHost::FindRPCByName(const std::string& name) const {
    auto it = mRpcByName.find(name);
    return it == mRpcByName.end() ? nullptr : it->second;
}

void KESPNetworkHost::SendRPCTable(KESPNetworkPeer* peer) {
    std::unique_ptr<KESPNetworkBitStream> payload(new KESPNetworkBitStream);
    payload->Write(static_cast<uint16_t>(mRpcs.size()));
    // Each entry is name, 16-bit id, 8-bit mode; ApplyRPCTable has to read them in this same
    // order.
    for (KESPNetworkRPC* rpc : mRpcs) {
        payload->WriteString(rpc->mName);
        payload->Write(rpc->mWireId);
        payload->Write(static_cast<uint8_t>(rpc->mMode & 0xFF));
    }
    peer->Enqueue(KESPNetworkMessage::MSG_RPC_TABLE, std::move(payload));
}

void KESPNetworkHost::ApplyRPCTable(KESPNetworkMessage& message) {
    if (!message.mPayload) return;
    KESPNetworkBitStream& in = *message.mPayload;
    uint16_t count = 0;
    in.Read(count);
    // BitsLeft ends the loop early when the count promises more entries than the payload holds.
    for (uint32_t i = 0; i < count && in.BitsLeft() > 0; ++i) {
        std::string name = in.ReadString();
        uint16_t id = 0;
        uint8_t mode = 0;
        in.Read(id);
        in.Read(mode);  // not used
        if (KESPNetworkRPC* rpc = FindRPCByName(name)) rpc->mWireId = id;
        else jb_printf("failed sync rpc mapping:%s, %d\n", name.c_str(), id);
    }
}

// ---------------------------------------------------------------------------
// Routing

void KESPNetworkHost::SendRPC(KESPNetworkRPC* rpc, lua_State* L, int first) {
    if (!rpc || rpc->mHost != this) return;
    KESPNetworkRPCCall call(rpc, nullptr, L, first);
    if (IsServer()) RouteAsServer(call);
    else RouteAsClient(call);
}

void KESPNetworkHost::SendRPCTo(KESPNetworkRPC* rpc, KESPNetworkPeer* peer, lua_State* L, int first) {
    if (!rpc || rpc->mHost != this) return;
    KESPNetworkRPCCall call(rpc, peer, L, first);
    // A call aimed at this end runs at once whatever its mode; nothing is sent.
    if (peer == LocalPeer()) {
        call.Invoke();
        return;
    }
    if (IsServer()) RouteAsServer(call);
    else RouteAsClient(call);
}

void KESPNetworkHost::RouteAsServer(KESPNetworkRPCCall& call) {
    if (call.mTarget.Get()) {
        if (call.mTarget.Get() == LocalPeer()) call.Invoke();
        else SendRPCCall(call);
        return;
    }
    uint32_t mode = call.mRpc.Get() ? call.mRpc.Get()->mMode : 0;
    if (mode == KESPNetworkRPC::RPC_MODE_SERVER) {
        call.Invoke();
        return;
    }
    // The mode is tested as bits. For a client's call with mode 2 (RPC_MODE_OTHER), 2 & 2 is set,
    // so the server runs it and then relays it; for the server's own call 2 & 1 is 0, so it only
    // sends.
    bool fromHere = call.mSender.Get() == LocalPeer();
    if ((fromHere && (mode & KESPNetworkRPC::MODE_CALLER_RUNS)) || (!fromHere && (mode & KESPNetworkRPC::MODE_OTHERS_RUN)))
        call.Invoke();
    // The function just run may have shut the host down, so mENetHost is tested only now.
    if (mENetHost) SendRPCCall(call);
}

void KESPNetworkHost::RouteAsClient(KESPNetworkRPCCall& call) {
    bool fromHere = call.mSender.Get() == LocalPeer();
    if (call.mTarget.Get()) {
        if (call.mTarget.Get() == LocalPeer()) call.Invoke();
        else if (fromHere) SendRPCCall(call);
        return;
    }
    // A call from elsewhere has already been routed by the server, so its mode is not looked at
    // again here.
    if (!fromHere) {
        call.Invoke();
        return;
    }
    uint32_t mode = call.mRpc.Get() ? call.mRpc.Get()->mMode : 0;
    if (mode & KESPNetworkRPC::MODE_CALLER_RUNS) call.Invoke();
    SendRPCCall(call);
}

void KESPNetworkHost::SendRPCCall(KESPNetworkRPCCall& call) {
    std::unique_ptr<KESPNetworkMessage> message = call.Encode();
    if (IsServer()) {
        // A target that no longer belongs to this host gets nothing, and the call does not turn
        // into a broadcast.
        if (KESPNetworkPeer* target = call.mTarget.Get()) {
            if (target->mHost == this) target->Enqueue(std::move(message));
            return;
        }
        // Each connected client gets its own copy, since a queue owns its messages. The sender is
        // left out because RouteAsClient has already settled by the mode whether it runs the call.
        for (JBLeanLink<KESPNetworkPeer>* link = mPeerList.Head(); link; link = link->Next()) {
            KESPNetworkPeer* peer = link->Owner();
            if (peer->mState == KESPNetworkPeer::PEER_STATE_CLIENT && peer != call.mSender.Get())
                peer->Enqueue(message->Clone());
        }
        return;
    }
    if (mServerPeer && mServerPeer != LocalPeer()) mServerPeer->Enqueue(std::move(message));
}

void KESPNetworkHost::ReceiveRPCCall(KESPNetworkMessage& message) {
    KESPNetworkPeer* from = message.mPeer;
    if (IsServer() && from->mState != KESPNetworkPeer::PEER_STATE_CLIENT) return;
    KESPNetworkRPCCall call;
    if (!call.Decode(this, message)) {
        jb_printf("failed reading RPC message\n");
        return;
    }
    // A client speaks only for itself: a call naming another sender (or
    // none) is not taken from it.
    if (IsServer() && call.mSender.Get() != from) return;
    // A target was named but is not known here; passed on, its null pointer would be taken for a
    // call without a target.
    if (call.mTargetPresent && !call.mTarget.Get()) return;
    if (IsServer()) RouteAsServer(call);
    else RouteAsClient(call);
}
