// Remote procedure calls: a named Lua function with a delivery mode and
// optional argument types, registered with a host before it starts; each
// call carries tagged arguments in one MSG_RPC_CALL message.
//
//     rpc = KESPNetworkRPC.new(); rpc:init("move", function(x, y) end, KESPNetworkRPC.RPC_MODE_ALL)
//     rpc:setArgs("ff"); host:registerRPC(rpc); ...; host:sendRPC(rpc, 1.5, 2)
//
// On the wire an RPC is its id: the server's registration order, which a
// client learns by name from the server's RPC table. Routing lives with the
// host (KESPNetworkHostRPC.cpp). Script face: KESPNetworkRPCLua.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-net/KESPNetworkPeer.h"

struct lua_State;
class RUDOLuaState;
class KESPNetworkBitStream;
class KESPNetworkHost;
class KESPNetworkMessage;
class KESPNetworkPeer;

// Type codes from the letters of "setArgs".
enum KESPRPCArgType : uint8_t {
    ARG_TYPE_NONE = 0,
    ARG_TYPE_BOOL = 1,
    ARG_TYPE_INT = 2,
    ARG_TYPE_NUMBER = 3,
    ARG_TYPE_STRING = 4,
    ARG_TYPE_PEER = 5,
    ARG_TYPE_NIL = 6,
    ARG_TYPE_ANY = 9,
};

struct KESPRPCArg {
    enum : uint32_t { ARG_NIL = 0, ARG_BOOL = 1, ARG_INT = 2, ARG_NUMBER = 3, ARG_STRING = 4, ARG_PEER = 5 };

    void SetFromLua(lua_State* L, int index, uint8_t code);
    void Write(KESPNetworkBitStream& stream) const;
    // False for a tag the format does not have.
    bool Read(KESPNetworkHost* host, KESPNetworkBitStream& stream);
    void Push(RUDOLuaState& state) const;

    uint32_t mTag = ARG_NIL;
    bool mBool = false;
    int32_t mInt = 0;
    double mNumber = 0;
    std::string mString;
    JBStrongPtr<KESPNetworkPeer> mPeer;
};

class KESPNetworkRPC : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(KESPNetworkRPC)

    enum : uint32_t {
        RPC_MODE_SERVER = 0,
        RPC_MODE_OTHER = 2,
        RPC_MODE_ALL = 3,
        RPC_MODE_OTHER_BUFFERED = 6,
        RPC_MODE_ALL_BUFFERED = 7,
    };
    enum : uint32_t { MODE_CALLER_RUNS = 1, MODE_OTHERS_RUN = 2 };

    KESPNetworkRPC() { JB_RTTI_INIT(RUDOLuaObject); }

    // Runs the Lua function with the call's arguments (nothing without one).
    virtual void Call(const class KESPNetworkRPCCall& call);

    // One code per character (see KESPRPCArgType); the RPC becomes typed.
    void SetArgs(const char* letters, size_t length);
    static uint8_t CodeOf(char letter);

    KESPNetworkHost* mHost = nullptr;  // not held: the host holds its RPCs
    uint16_t mRegistrationId = 0;
    uint16_t mWireId = 0;
    std::string mName;
    uint32_t mMode = RPC_MODE_SERVER;
    bool mTyped = false;
    std::vector<uint8_t> mArgTypes;
    RUDOLuaOwnedRef mFunction;
};

class KESPNetworkRPCCall {
public:
    // The most arguments a call carries: its count is one byte.
    static constexpr int kMaxArgs = 255;

    KESPNetworkRPCCall() = default;
    // From the Lua values at `first` .. top (cut to the RPC's type codes when
    // typed, and to kMaxArgs); the sender is the host's local peer.
    KESPNetworkRPCCall(KESPNetworkRPC* rpc, KESPNetworkPeer* target, lua_State* L, int first);

    std::unique_ptr<KESPNetworkMessage> Encode() const;
    // Fills the call from a received MSG_RPC_CALL; false (with mError set
    // for an unknown id) when it cannot be read.
    bool Decode(KESPNetworkHost* host, const KESPNetworkMessage& message);
    void Invoke() const;

    // The RPC and both ends are held while the call is routed: a function
    // the call runs may shut its host down and free the records.
    JBStrongPtr<KESPNetworkRPC> mRpc;
    JBStrongPtr<KESPNetworkPeer> mSender;
    JBStrongPtr<KESPNetworkPeer> mTarget;
    std::vector<KESPRPCArg> mArgs;
    bool mError = false;
    // Decode: the raw references, for the checks of the receiving host.
    bool mSenderPresent = false;
    bool mTargetPresent = false;
};

// The sender and target of the call being invoked; none outside an
// invocation. Held while they are current.
struct KESPNetworkCurrentRPC {
    static KESPNetworkPeer* Sender();
    static KESPNetworkPeer* Target();
};
