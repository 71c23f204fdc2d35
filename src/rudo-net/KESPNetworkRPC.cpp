/*
 * Turns Lua values into tagged arguments, carries them in a call message and runs the RPC's Lua
 * function with them. On the sending side the call constructor converts the stack values through
 * SetFromLua and Encode writes them; on the receiving side Decode rebuilds the call and Invoke has
 * the arguments pushed back to Lua. Encode and Decode, like Write and Read, must keep the same
 * field order. During Invoke the sender and target sit in two process-wide slots that
 * KESPNetworkCurrentRPC reads.
 */
#include "rudo-net/KESPNetworkRPC.h"

#include <cmath>

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-net/KESPNetworkBitStream.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkPeer.h"

namespace {

// Numbers are kept at float precision, so the caller's own run sees the same value as a remote
// one: 16777217 becomes 16777216 on both.
double RoundToFloat(double value) { return static_cast<double>(static_cast<float>(value)); }

// A Lua number as a 32-bit integer: truncated toward zero, saturated at
// the ends (and 0 for NaN) so that no value is out of the type's range.
int32_t RpcIntOf(double value) {
    // NaN fails both comparisons below and would reach the cast, where its result is undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

KESPNetworkPeer* sCurrentSender = nullptr;
KESPNetworkPeer* sCurrentTarget = nullptr;

// Retains the new peer before releasing the old one, so setting the same peer twice cannot free it
// in between; the slot already holds the new value when the release runs.
void SetCurrentRpcPeer(KESPNetworkPeer*& slot, KESPNetworkPeer* peer) {
    if (peer) peer->Retain();
    KESPNetworkPeer* old = slot;
    slot = peer;
    if (old) old->Release();
}

}  // namespace

KESPNetworkPeer* KESPNetworkCurrentRPC::Sender() { return sCurrentSender; }
KESPNetworkPeer* KESPNetworkCurrentRPC::Target() { return sCurrentTarget; }

// ---------------------------------------------------------------------------
// Arguments

void KESPRPCArg::SetFromLua(lua_State* L, int index, uint8_t code) {
    int type = lua_type(L, index);
    *this = KESPRPCArg();
    switch (code) {
        // Follows Lua truth: nil or a missing value is false, and anything else that is not a
        // boolean is true, even 0.
        case ARG_TYPE_BOOL:
            mTag = ARG_BOOL;
            mBool = type == LUA_TNIL || type == LUA_TNONE ? false : type == LUA_TBOOLEAN ? lua_toboolean(L, index) != 0
                                                                                           : true;
            break;
        case ARG_TYPE_INT:
            mTag = ARG_INT;
            // Strings are not converted: "12" under code 'i' gives 0.
            mInt = type == LUA_TNUMBER ? RpcIntOf(lua_tonumber(L, index)) : 0;
            break;
        case ARG_TYPE_NUMBER:
            mTag = ARG_NUMBER;
            mNumber = type == LUA_TNUMBER ? RoundToFloat(lua_tonumber(L, index)) : 0.0;
            break;
        case ARG_TYPE_STRING:
            if (type == LUA_TSTRING) {
                size_t n = 0;
                const char* s = lua_tolstring(L, index, &n);
                mTag = ARG_STRING;
                mString.assign(s, n);
            }
            break;
        case ARG_TYPE_PEER:
            mTag = ARG_PEER;
            // Any other value leaves the peer null, which Push turns into nil.
            if (type == LUA_TUSERDATA) mPeer = RUDOLuaState(L).GetLuaObject<KESPNetworkPeer>(index, true);
            break;
        // Without a declared type a whole number still goes out as ARG_NUMBER, so it gets float
        // rounding; peers and tables become nil.
        case ARG_TYPE_ANY:
            if (type == LUA_TBOOLEAN) {
                mTag = ARG_BOOL;
                mBool = lua_toboolean(L, index) != 0;
            } else if (type == LUA_TNUMBER) {
                mTag = ARG_NUMBER;
                mNumber = RoundToFloat(lua_tonumber(L, index));
            } else if (type == LUA_TSTRING) {
                mTag = ARG_STRING;
                mString = lua_tostring(L, index);  // up to its first 0 byte
            }
            break;
        default: break;  // "#" and unknown letters: always nil
    }
}

void KESPRPCArg::Write(KESPNetworkBitStream& stream) const {
    stream.Write(static_cast<uint8_t>(mTag));
    switch (mTag) {
        case ARG_BOOL: stream.WriteBit(mBool); break;
        case ARG_INT: stream.Write(mInt); break;
        case ARG_NUMBER: stream.Write(RoundToFloat(mNumber)); break;
        case ARG_STRING: stream.WriteString(mString); break;
        case ARG_PEER: stream.WritePeerRef(mPeer.Get()); break;
        default: break;
    }
}

bool KESPRPCArg::Read(KESPNetworkHost* host, KESPNetworkBitStream& stream) {
    *this = KESPRPCArg();
    uint8_t tag = 0;
    stream.Read(tag);
    mTag = tag;
    switch (tag) {
        case ARG_NIL: return true;
        case ARG_BOOL: mBool = stream.ReadBit(); return true;
        case ARG_INT: stream.Read(mInt); return true;
        case ARG_NUMBER:
            stream.Read(mNumber);
            mNumber = RoundToFloat(mNumber);
            return true;
        case ARG_STRING: stream.ReadLongString(mString); return true;
        case ARG_PEER: mPeer = stream.ReadPeerRef(host); return true;
        // The size of an unknown tag's value is not known, so nothing after it could be read
        // either.
        default: return false;
    }
}

// Pushes exactly one value whatever the tag, because Call gives mArgs.size() as the argument
// count.
void KESPRPCArg::Push(RUDOLuaState& state) const {
    lua_State* L = state.GetLuaState();
    switch (mTag) {
        case ARG_BOOL: lua_pushboolean(L, mBool ? 1 : 0); break;
        case ARG_INT: lua_pushinteger(L, mInt); break;
        case ARG_NUMBER: lua_pushnumber(L, mNumber); break;
        case ARG_STRING: lua_pushlstring(L, mString.data(), mString.size()); break;
        case ARG_PEER:
            if (mPeer) state.Push(static_cast<RUDOLuaObject*>(mPeer.Get()));
            else lua_pushnil(L);
            break;
        default: lua_pushnil(L); break;
    }
}

// ---------------------------------------------------------------------------
// The RPC

uint8_t KESPNetworkRPC::CodeOf(char letter) {
    switch (letter) {
        case 'b': return ARG_TYPE_BOOL;
        case 'i': return ARG_TYPE_INT;
        case 'f': return ARG_TYPE_NUMBER;
        case 's': return ARG_TYPE_STRING;
        case 'p': return ARG_TYPE_PEER;
        case '#': return ARG_TYPE_NIL;
        case '?': return ARG_TYPE_ANY;
        default: return ARG_TYPE_NONE;
    }
}

// Unknown letters keep their place and yield nil. Null letters leave the codes as they were but
// still make the RPC typed, so a fresh one then takes no arguments.
void KESPNetworkRPC::SetArgs(const char* letters, size_t length) {
    if (letters) {
        mArgTypes.clear();
        for (size_t i = 0; i < length; ++i) mArgTypes.push_back(CodeOf(letters[i]));
    }
    mTyped = true;
}

void KESPNetworkRPC::Call(const KESPNetworkRPCCall& call) {
    if (mFunction.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mFunction.PushRef(state)) return;
    lua_State* L = state.GetLuaState();
    // Lua guarantees a C function only 20 free slots, while a call may carry 255 arguments.
    if (!lua_checkstack(L, static_cast<int>(call.mArgs.size()) + 8)) return;
    for (const KESPRPCArg& arg : call.mArgs) arg.Push(state);
    state.DebugCall(static_cast<int>(call.mArgs.size()), 0);
}

// ---------------------------------------------------------------------------
// Calls

KESPNetworkRPCCall::KESPNetworkRPCCall(KESPNetworkRPC* rpc, KESPNetworkPeer* target, lua_State* L, int first)
    : mRpc(rpc), mTarget(target) {
    mSender = rpc && rpc->mHost ? rpc->mHost->GetLocalPeer() : nullptr;
    int top = lua_gettop(L);
    // With first 3 and top 5 there are 3 arguments; with top below first there are none.
    int count = top >= first ? top - first + 1 : 0;
    if (count > kMaxArgs) count = kMaxArgs;
    // Extra values are cut but missing ones are not filled in: for "ff", three values send two and
    // one value sends one.
    if (rpc && rpc->mTyped && count > static_cast<int>(rpc->mArgTypes.size()))
        count = static_cast<int>(rpc->mArgTypes.size());
    mArgs.resize(count);
    for (int i = 0; i < count; ++i) {
        uint8_t code = rpc && rpc->mTyped ? rpc->mArgTypes[i] : static_cast<uint8_t>(ARG_TYPE_ANY);
        mArgs[i].SetFromLua(L, first + i, code);
    }
}

std::unique_ptr<KESPNetworkMessage> KESPNetworkRPCCall::Encode() const {
    std::unique_ptr<KESPNetworkBitStream> payload(new KESPNetworkBitStream);
    payload->WritePeerRef(mSender.Get());
    payload->WritePeerRef(mTarget.Get());
    // Id 0 stands for no RPC, and FindRPCById finds nothing for it on arrival.
    payload->Write(static_cast<uint16_t>(mRpc ? mRpc->mWireId : 0));
    payload->Write(static_cast<uint8_t>(mArgs.size()));
    for (const KESPRPCArg& arg : mArgs) arg.Write(*payload);
    return std::unique_ptr<KESPNetworkMessage>(
        new KESPNetworkMessage(KESPNetworkMessage::MSG_RPC_CALL, mSender.Get(), std::move(payload)));
}

bool KESPNetworkRPCCall::Decode(KESPNetworkHost* host, const KESPNetworkMessage& message) {
    mError = false;
    mArgs.clear();
    if (!message.mPayload) {
        mError = true;
        return false;
    }
    KESPNetworkBitStream& in = *message.mPayload;
    // Read raw so that a reference which is present but resolves to no peer can be told from an
    // absent one; ReceiveRPCCall drops a call with such a target.
    KESPNetworkPeerRef sender = in.ReadPeerRefRaw();
    KESPNetworkPeerRef target = in.ReadPeerRefRaw();
    mSenderPresent = sender.present;
    mTargetPresent = target.present;
    mSender = host->ResolvePeerRef(sender);
    mTarget = host->ResolvePeerRef(target);
    uint16_t id = 0;
    uint8_t count = 0;
    in.Read(id);
    in.Read(count);
    mRpc = host->FindRPCById(id);
    if (!mRpc) {
        mError = true;
        return false;
    }
    mArgs.resize(count);
    for (KESPRPCArg& arg : mArgs) {
        if (!arg.Read(host, in)) {
            mError = true;
            return false;
        }
    }
    return true;
}

// The slots are filled before the function runs and cleared after it, which also gives back their
// holds.
void KESPNetworkRPCCall::Invoke() const {
    SetCurrentRpcPeer(sCurrentSender, mSender.Get());
    SetCurrentRpcPeer(sCurrentTarget, mTarget.Get());
    if (mRpc) mRpc->Call(*this);
    SetCurrentRpcPeer(sCurrentSender, nullptr);
    SetCurrentRpcPeer(sCurrentTarget, nullptr);
}
