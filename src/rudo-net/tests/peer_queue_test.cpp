// The peer's send queue over a real ENet connection on 127.0.0.1: messages
// of several kinds go out in the order they were queued, also past the 256
// slots between two flushes (each once); and the RPC argument conversions
// from Lua, and the wire bytes against an encoder written apart from ours
// (the Python one of the hostile peer).
#include <enet/enet.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "rudo-net/KESPNetworkBitStream.h"
#include "rudo-net/KESPNetworkPeer.h"
#include "rudo-net/KESPNetworkRPC.h"

namespace {

// Two plain ENet hosts on one thread, joined over loopback, so that a KESPNetworkPeer can send on
// a real connection while the test reads the raw packets at the far end. Nothing moves by itself:
// packets travel only while Open or Receive services the hosts.
struct RawPair {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;

    bool Open() {
        enet_initialize();
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        // Port 0 lets the system pick a free port; it is read back from the socket below.
        a.port = 0;
        server = enet_host_create(&a, 4, 4, 0, 0);
        client = enet_host_create(nullptr, 1, 4, 0, 0);
        if (!server || !client) return false;
        // Both ends need the same compressor, or neither could read the other's compressed
        // packets.
        enet_host_compress_with_range_coder(server);
        enet_host_compress_with_range_coder(client);
        ENetAddress bound;
        enet_socket_get_address(server->socket, &bound);
        // Replaces only the host part; the port just read from the socket stays.
        enet_address_set_host(&bound, "127.0.0.1");
        toServer = enet_host_connect(client, &bound, 4, 0);
        bool up = false;
        // The handshake needs answers from both sides, so the hosts take turns. An idle pass waits
        // about 1 ms per host, so 500 of them give up after roughly a second.
        for (int i = 0; i < 500 && !up; ++i) {
            ENetEvent e;
            while (enet_host_service(server, &e, 1) > 0) {}
            while (enet_host_service(client, &e, 1) > 0)
                if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
        }
        return up;
    }
    // Packets the server receives within the time.
    std::vector<std::vector<uint8_t>> Receive(size_t want) {
        // The client is serviced as well, since that is what sends its queued packets and handles
        // acknowledgements. The inner loop drains what has arrived, so the result can hold more
        // than `want`; at the time limit it holds fewer, and the caller has to check the size.
        std::vector<std::vector<uint8_t>> got;
        auto start = std::chrono::steady_clock::now();
        while (got.size() < want && std::chrono::steady_clock::now() - start < std::chrono::seconds(300)) {
            ENetEvent e;
            enet_host_service(client, &e, 0);
            while (enet_host_service(server, &e, 1) > 0) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    got.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                    // A received packet belongs to the receiver, so it is destroyed once its bytes
                    // are copied.
                    enet_packet_destroy(e.packet);
                }
            }
        }
        return got;
    }
    // `toServer` lies in the client host's own peer array and becomes invalid here.
    ~RawPair() {
        if (client) enet_host_destroy(client);
        if (server) enet_host_destroy(server);
    }
};

// A payload that is nothing but its number, from which the receiving side can tell a lost,
// repeated or misplaced message.
std::unique_ptr<KESPNetworkBitStream> Numbered(uint16_t n) {
    std::unique_ptr<KESPNetworkBitStream> p(new KESPNetworkBitStream);
    p->Write(n);
    return p;
}

}  // namespace

// 600 messages are more than twice the 256 slots, so the queue has to empty itself on the way; the
// last FlushQueue sends only what is left. The numbering runs on across all three kinds, which
// shows that the order holds between kinds too.
TEST(NetPeerQueue, FlushesInOrderAlsoPastItsSlots) {
    RawPair pair;
    ASSERT_TRUE(pair.Open());
    KESPNetworkPeer* peer = new KESPNetworkPeer;
    // The test's own reference, dropped by the Release at the end.
    peer->Retain();
    peer->mENetPeer = pair.toServer;
    const int total = 600;
    for (int i = 0; i < total; ++i) {
        uint32_t kind = i % 3 == 0 ? KESPNetworkMessage::MSG_RPC_CALL
                        : i % 3 == 1 ? KESPNetworkMessage::MSG_RPC_TABLE
                                     : KESPNetworkMessage::MSG_REMOTE_JOINED;
        peer->Enqueue(kind, Numbered(static_cast<uint16_t>(i)));
        EXPECT_LE(peer->Waiting(), KESPNetworkPeer::kQueueSlots);
    }
    peer->FlushQueue();
    EXPECT_EQ(peer->Waiting(), 0u);
    std::vector<std::vector<uint8_t>> got = pair.Receive(total);
    ASSERT_EQ(got.size(), static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        // One packet is read as one message; the count checked above would be too small if several
        // shared a packet.
        KESPNetworkBitStream in(got[i].data(), static_cast<uint32_t>(got[i].size()));
        std::unique_ptr<KESPNetworkMessage> m = in.ReadMessage();
        ASSERT_TRUE(m && m->mPayload) << i;
        uint16_t n = 0;
        ASSERT_TRUE(m->mPayload->Read(n));
        EXPECT_EQ(n, i) << "each message once, in order";
        // Literal numbers pin the values of the kinds: message 7 has 7 % 3 = 1 and must arrive as
        // 4, so renumbering the enum fails here.
        EXPECT_EQ(m->mKind, i % 3 == 0 ? 1u : i % 3 == 1 ? 4u : 13u) << i;
    }
    // A peer without a connection empties its queue without sending.
    peer->mENetPeer = nullptr;
    peer->Enqueue(KESPNetworkMessage::MSG_DISCONNECT);
    peer->FlushQueue();
    EXPECT_EQ(peer->Waiting(), 0u);
    peer->Release();
}

class NetRpcArgsTest : public NetTest {};

// Each "setArgs" code against each kind of Lua value.
TEST_F(NetRpcArgsTest, ConversionsFromLua) {
    // Lua reads the \0 as a zero byte, so value 6 is three bytes long. Value 1 is nil, which
    // lua_rawgeti pushes like any other.
    ASSERT_EQ(Run("values = {nil, true, false, 7.9, -3.2, 'a\\0b', {}, 0.1}"), 0);
    // `value` is the expected result as text and is read according to `tag`; "0.1f" and "a\\0b"
    // are markers that the switch below turns into the real value.
    struct Case {
        uint8_t code;
        int index;  // into values
        uint32_t tag;
        const char* value;
    };
    // Integers are cut toward zero: 7.9 gives 7 and -3.2 gives -3, not -4. The string with the
    // zero byte stays whole under ARG_TYPE_STRING but ends at that byte, as "a", under
    // ARG_TYPE_ANY.
    const Case cases[] = {
        {ARG_TYPE_BOOL, 1, KESPRPCArg::ARG_BOOL, "false"},   {ARG_TYPE_BOOL, 2, KESPRPCArg::ARG_BOOL, "true"},
        {ARG_TYPE_BOOL, 3, KESPRPCArg::ARG_BOOL, "false"},   {ARG_TYPE_BOOL, 4, KESPRPCArg::ARG_BOOL, "true"},
        {ARG_TYPE_INT, 4, KESPRPCArg::ARG_INT, "7"},         {ARG_TYPE_INT, 5, KESPRPCArg::ARG_INT, "-3"},
        {ARG_TYPE_INT, 6, KESPRPCArg::ARG_INT, "0"},         {ARG_TYPE_NUMBER, 8, KESPRPCArg::ARG_NUMBER, "0.1f"},
        {ARG_TYPE_NUMBER, 2, KESPRPCArg::ARG_NUMBER, "0"},   {ARG_TYPE_STRING, 6, KESPRPCArg::ARG_STRING, "a\\0b"},
        {ARG_TYPE_STRING, 4, KESPRPCArg::ARG_NIL, ""},       {ARG_TYPE_PEER, 7, KESPRPCArg::ARG_PEER, "none"},
        {ARG_TYPE_NIL, 2, KESPRPCArg::ARG_NIL, ""},          {ARG_TYPE_NONE, 4, KESPRPCArg::ARG_NIL, ""},
        {ARG_TYPE_ANY, 1, KESPRPCArg::ARG_NIL, ""},          {ARG_TYPE_ANY, 3, KESPRPCArg::ARG_BOOL, "false"},
        {ARG_TYPE_ANY, 8, KESPRPCArg::ARG_NUMBER, "0.1f"},   {ARG_TYPE_ANY, 6, KESPRPCArg::ARG_STRING, "a"},
        {ARG_TYPE_ANY, 7, KESPRPCArg::ARG_NIL, ""},
    };
    lua_getglobal(L, "values");
    // An absolute index, which stays right while values are pushed above the table.
    int table = lua_gettop(L);
    for (const Case& c : cases) {
        lua_rawgeti(L, table, c.index);
        KESPRPCArg arg;
        arg.SetFromLua(L, lua_gettop(L), c.code);
        lua_pop(L, 1);
        EXPECT_EQ(arg.mTag, c.tag) << "code " << int(c.code) << " value " << c.index;
        std::string value = c.value;
        switch (c.tag) {
            case KESPRPCArg::ARG_BOOL: EXPECT_EQ(arg.mBool ? "true" : "false", value); break;
            case KESPRPCArg::ARG_INT: EXPECT_EQ(std::to_string(arg.mInt), value); break;
            // Numbers are expected to have passed through a float: 0.1 comes back as about
            // 0.100000001, so comparing with the double 0.1 would fail.
            case KESPRPCArg::ARG_NUMBER:
                EXPECT_EQ(arg.mNumber, value == "0.1f" ? static_cast<double>(0.1f) : atof(value.c_str()));
                break;
            case KESPRPCArg::ARG_STRING:
                // The length is given because a string built from the bare literal would stop at
                // the zero byte.
                EXPECT_EQ(arg.mString, value == "a\\0b" ? std::string("a\0b", 3) : value) << int(c.code);
                break;
            case KESPRPCArg::ARG_PEER: EXPECT_EQ(arg.mPeer.Get(), nullptr); break;
            default: break;
        }
    }
    lua_pop(L, 1);
    // "setArgs": one code per letter; anything else than a string or number
    // keeps the codes and makes the RPC typed.
    ASSERT_EQ(Run("r = KESPNetworkRPC.new() r:setArgs('bifsp#?x') q = KESPNetworkRPC.new() q:setArgs(12) "
                  "n = KESPNetworkRPC.new() n:setArgs()"),
              0);
    KESPNetworkRPC* r = Global<KESPNetworkRPC>("r");
    // One code per letter, in order: '#' gives 6, '?' gives 9 and 'x' gives 0.
    EXPECT_EQ(r->mArgTypes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 9, 0}));
    EXPECT_TRUE(r->mTyped);
    // The number 12 is taken as the text "12", and each of its two characters gives 0, as 'x'
    // does.
    EXPECT_EQ(Global<KESPNetworkRPC>("q")->mArgTypes, (std::vector<uint8_t>{0, 0}));
    EXPECT_TRUE(Global<KESPNetworkRPC>("n")->mTyped);
    EXPECT_TRUE(Global<KESPNetworkRPC>("n")->mArgTypes.empty());
}

// The RPC payloads our encoder writes, byte for byte against the hostile
// peer's encoder (Python, written from the format alone).
TEST(NetWireOracle, RpcCallsMatchAnIndependentEncoder) {
    if (!jbtest::PythonHas("enet")) GTEST_SKIP() << "python3-enet is not installed";
    struct Case {
        uint32_t sender;  // 0: a peer with no id, by address
        uint32_t target;  // 0: none
        uint16_t id;
        std::vector<std::pair<int, std::string>> args;  // (tag, value)
        const char* python;
    };
    // Between them the cases cover a sender by id and by address, a missing target, an empty
    // string, a negative integer, a string longer than 255 bytes and the highest 16-bit id.
    const Case cases[] = {
        {2, 0, 1, {{2, "7"}, {4, "hi"}}, "rpc_call(('id',2),None,1,[('int',7),('str',b'hi')])"},
        {0, 5, 300, {{4, ""}, {2, "-1"}}, "rpc_call(('addr','127.0.0.1',21103),('id',5),300,[('str',b''),('int',-1)])"},
        {9, 3, 65535, {{4, std::string(300, 'q')}},
         "rpc_call(('id',9),('id',3),65535,[('str',b'q'*300)])"},
    };
    for (const Case& c : cases) {
        KESPNetworkPeer* sender = new KESPNetworkPeer;
        KESPNetworkPeer* target = new KESPNetworkPeer;
        sender->mId = c.sender;
        sender->mAddress = 16777343;
        sender->mPort = 21103;
        target->mId = c.target;
        KESPNetworkRPC* rpc = new KESPNetworkRPC;
        rpc->mWireId = c.id;
        std::string hex;
        {
            // The call lives only in this block, and the references it holds on the RPC and the
            // peers go with it; `hex` is declared outside so that it outlasts them.
            KESPNetworkRPCCall call;
            call.mRpc = rpc;
            call.mSender = sender;
            if (c.target) call.mTarget = target;
            for (const auto& a : c.args) {
                KESPRPCArg arg;
                arg.mTag = static_cast<uint32_t>(a.first);
                if (a.first == KESPRPCArg::ARG_INT) arg.mInt = atoi(a.second.c_str());
                else arg.mString = a.second;
                call.mArgs.push_back(arg);
            }
            KESPNetworkBitStream packet;
            ASSERT_TRUE(packet.WriteMessage(*call.Encode()));
            static const char* digits = "0123456789abcdef";
            for (uint32_t i = 0; i < packet.ByteLength(); ++i) {
                // High half first and in lower case, as Python's hex() prints: the byte 0x2c adds
                // "2", then "c".
                hex += digits[packet.Data()[i] >> 4];
                hex += digits[packet.Data()[i] & 15];
            }
            if (!c.target) target->Retain();  // never held by the call: give it a count to drop
        }
        if (!c.target) target->Release();
        std::string out;
        // The test directory arrives as sys.argv[1] and goes onto the import path, so that
        // hostile_peer can be found.
        std::string code = std::string("import sys; sys.path.insert(0, sys.argv[1]); import hostile_peer as h; print(h.") +
                           c.python + ".hex())";
        ASSERT_EQ(jbtest::RunPythonCode(code, {JB_TEST_DIR}, &out), 0) << out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        EXPECT_EQ(hex, out) << c.python;
    }
}
