// One server and three clients in one context on 127.0.0.1, stepped by the
// manager: the password flow and the order of events, peer ids, RPC
// delivery modes from a client and from the server, forwarding, typed
// arguments, refused registration, unknown ids, the connect time-out on an
// injected clock, and the manager itself.
#include <enet/enet.h>

#include <string>

#include "NetTestSupport.h"

namespace {

const char* kNetPrelude = R"lua(
log = {}
function note(...)
    local t = {}
    for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
    log[#log + 1] = table.concat(t, " ")
end
function linesOf(tag)
    local t = {}
    for _, l in ipairs(log) do if l:sub(1, #tag + 1) == tag .. " " then t[#t + 1] = l end end
    return table.concat(t, "\n")
end
function count(line) local n = 0 for _, l in ipairs(log) do if l == line then n = n + 1 end end return n end
function has(line) return count(line) > 0 end
function clearLog() log = {} end
H, R = KESPNetworkHost, KESPNetworkRPC
known = {}
function watch(host, tag)
    known[tag] = {}
    host:setListener(H.EVENT_CONNECTION_ACCEPTED, function(h, p) known[tag][peerId(p)] = p note(tag, "accepted", peerId(p)) end)
    host:setListener(H.EVENT_CONNECTION_CLOSED, function(h, p) note(tag, "closed", peerId(p)) end)
    host:setListener(H.EVENT_CONNECTION_FAILED, function(h, r) note(tag, "failed", r) end)
    host:setListener(H.EVENT_REMOTE_CONNECTED, function(h, p) known[tag][peerId(p)] = p note(tag, "remote", peerId(p)) end)
    host:setListener(H["EVENT_REMOTE_DISCONNECTED\t"], function(h, p) note(tag, "left", peerId(p)) end)
end
local function who(p) if not p then return "false" end if p:isLocal() then return "local" end return peerId(p) end
-- The same RPCs in the same order on every host; then one of its own.
function rpcs(tag, own)
    local t = {}
    local function fn(name)
        return function(...)
            local s, g = H.getCurrentRPCPeers()
            local n = select('#', ...)
            local parts = {tag, name, n}
            for i = 1, n do parts[#parts + 1] = tostring((select(i, ...))) end
            parts[#parts + 1] = "from " .. who(s) .. " to " .. who(g)
            log[#log + 1] = table.concat(parts, " ")
        end
    end
    local function make(name, mode) local r = R.new() r:init(name, fn(name), mode) t[name] = r return r end
    make("all", R.RPC_MODE_ALL) make("other", R.RPC_MODE_OTHER) make("server", R.RPC_MODE_SERVER)
    make("to", R.RPC_MODE_SERVER) make("typed", R.RPC_MODE_SERVER):setArgs("if")
    make("allBuffered", R.RPC_MODE_ALL_BUFFERED)
    make(own, R.RPC_MODE_SERVER)
    return t
end
function register(host, t)
    for _, name in ipairs({"all", "other", "server", "to", "typed", "allBuffered"}) do host:registerRPC(t[name]) end
end
)lua";

class NetHostTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_EQ(Run(kNetPrelude), 0);
    }
    // A server on 127.0.0.1 at a port of the system's choice (PORT).
    void StartServer(const char* password) {
        std::string code = "server = KESPNetworkMgr.createHost() watch(server, 'S') srp = rpcs('S', 'serverOnly') "
                           "register(server, srp) server:registerRPC(srp.serverOnly) ";
        if (password) code += std::string("server:setPassword('") + password + "') ";
        code += "assert(server:startServer('127.0.0.1', 0)) PORT = boundPort(server) assert(PORT > 0)";
        ASSERT_EQ(Run(code.c_str()), 0);
    }
    // Client i connects with the password (none: no setPassword).
    void Join(int i, const char* password) {
        std::string tag = "C" + std::to_string(i);
        std::string code = "c = KESPNetworkMgr.createHost() watch(c, '" + tag + "') local r = rpcs('" + tag +
                           "', 'clientOnly') register(c, r) c:registerRPC(r.clientOnly) ";
        if (password) code += std::string("c:setPassword('") + password + "') ";
        code += "assert(c:connectServer('127.0.0.1', PORT)) clients = clients or {} clients[" + std::to_string(i) +
                "] = {host = c, rpc = r}";
        ASSERT_EQ(Run(code.c_str()), 0);
    }
    void JoinAll(const char* password) {
        StartServer(password);
        for (int i = 1; i <= 3; ++i) {
            Join(i, password);
            std::string accepted = "has('C" + std::to_string(i) + " accepted 1')";
            ASSERT_TRUE(StepUntil(accepted.c_str())) << String("return table.concat(log, '\\n')");
        }
        // The last client's join notices reach the others.
        ASSERT_TRUE(StepUntil("has('C2 remote 4') and has('C1 remote 4')"));
        Step(5);
    }
    std::string Lines(const char* tag) {
        return String((std::string("return linesOf('") + tag + "')").c_str());
    }
    // Steps until `n` lines are logged, then some more (to see none come
    // twice), and gives the log sorted.
    std::string Settle(int n) {
        std::string condition = "#log >= " + std::to_string(n);
        EXPECT_TRUE(StepUntil(condition.c_str())) << String("return table.concat(log, '\\n')");
        Step(20);
        return String("local t = {} for i, l in ipairs(log) do t[i] = l end table.sort(t) return table.concat(t, '\\n')");
    }
};

}  // namespace

TEST_F(NetHostTest, PasswordFlowIdsAndJoinNotices) {
    JoinAll("pw");
    EXPECT_EQ(Lines("S"), "S accepted 2\nS accepted 3\nS accepted 4");
    EXPECT_EQ(Lines("C1"), "C1 accepted 1\nC1 remote 3\nC1 remote 4");
    EXPECT_EQ(Lines("C2"), "C2 accepted 1\nC2 remote 4");
    EXPECT_EQ(Lines("C3"), "C3 accepted 1");
    // Each end's own record and its view of the server.
    EXPECT_EQ(Number("return peerId(clients[2].host:getLocalPeer())"), 3);
    EXPECT_EQ(Number("return clients[2].host:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_CLIENT);
    EXPECT_EQ(Number("return clients[2].host:getServerPeer():getState()"), KESPNetworkPeer::PEER_STATE_SERVER);
    EXPECT_TRUE(Bool("return clients[2].host:getServerPeer():isConnected()"));
    EXPECT_EQ(Number("return clients[2].host:getServerPeer():getHostIP()"), 16777343);
    EXPECT_EQ(Number("return clients[2].host:getServerPeer():getPort()"), Number("return PORT"));
    EXPECT_TRUE(Bool("return server:getServerPeer() == server:getLocalPeer()"));
    EXPECT_TRUE(Bool("return known.S[2]:getContextHost() == server"));
    EXPECT_EQ(Number("return peerId(server:getLocalPeer())"), 1);
    // The configured values, not the ones the system picked.
    EXPECT_EQ(Number("return server:getLocalPeer():getPort()"), 0);
    EXPECT_EQ(Number("return server:getLocalPeer():getHostIP()"), 16777343);
    EXPECT_TRUE(Bool("return server:getLocalPeer():isLocal() and not known.S[2]:isLocal()"));

    // The second leaves: the server and the first (which knew it) hear of
    // it; the third joined after it and never knew it.
    ASSERT_EQ(Run("clearLog()"), 0);
    ASSERT_EQ(Run("clients[2].host:shutdown()"), 0);
    EXPECT_EQ(Settle(2), "C1 left 3\nS closed 3");
    EXPECT_EQ(Number("return known.C1[3]:getState()"), KESPNetworkPeer::PEER_STATE_DISCONNECTED);
}

TEST_F(NetHostTest, WrongPasswordFailsAndEmptyPasswordStillCounts) {
    StartServer("secret");
    Join(1, "guess");
    ASSERT_TRUE(StepUntil("has('C1 failed 3')"));
    EXPECT_EQ(Number("return clients[1].host:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_DISCONNECTED);
    EXPECT_TRUE(Bool("return clients[1].host:getServerPeer() == nil"));
    EXPECT_FALSE(Bool("return clients[1].host:connectServer('127.0.0.1', PORT)"));
    ASSERT_EQ(Run("clients[1].host:shutdown() clients[1].host:setPassword('secret')"), 0);
    EXPECT_TRUE(Bool("return clients[1].host:connectServer('127.0.0.1', PORT)"));
    ASSERT_TRUE(StepUntil("has('C1 accepted 1')"));
    EXPECT_TRUE(Bool("return has('S accepted 2')")) << "a refused attempt takes no id";

    // An empty password is still a password: a client with the empty one passes.
    ASSERT_EQ(Run("server:shutdown() server:setPassword('') assert(server:startServer('127.0.0.1', 0)) "
                  "PORT = boundPort(server)"),
              0);
    Join(2, "");
    ASSERT_TRUE(StepUntil("has('C2 accepted 1')"));
    // The next client after a restart gets the next id after the last one.
    EXPECT_TRUE(Bool("return has('S accepted 3')"));
    Join(3, "x");
    ASSERT_TRUE(StepUntil("has('C3 failed 3')"));
}

TEST_F(NetHostTest, RpcModesFromAClient) {
    JoinAll(nullptr);
    struct Case {
        const char* send;
        int lines;
        const char* expected;
    };
    const Case cases[] = {
        {"clients[1].host:sendRPC(clients[1].rpc.all, 5)", 4,
         "C1 all 1 5 from local to false\nC2 all 1 5 from false to false\nC3 all 1 5 from false to false\n"
         "S all 1 5 from 2 to false"},
        {"clients[1].host:sendRPC(clients[1].rpc.allBuffered, 'b')", 4,
         "C1 allBuffered 1 b from local to false\nC2 allBuffered 1 b from false to false\n"
         "C3 allBuffered 1 b from false to false\nS allBuffered 1 b from 2 to false"},
        {"clients[1].host:sendRPC(clients[1].rpc.other, true)", 3,
         "C2 other 1 true from false to false\nC3 other 1 true from false to false\nS other 1 true from 2 to false"},
        {"clients[3].host:sendRPC(clients[3].rpc.server, {})", 1, "S server 1 nil from 4 to false"},
        // Typed "if": two of three values, the integer truncated; a string for "i" is 0.
        {"clients[2].host:sendRPC(clients[2].rpc.typed, 3.7, 2.5, 9)", 1, "S typed 2 3 2.5 from 3 to false"},
        {"clients[2].host:sendRPC(clients[2].rpc.typed, 'str')", 1, "S typed 1 0 from 3 to false"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run("clearLog()"), 0);
        ASSERT_EQ(Run(c.send), 0);
        EXPECT_EQ(Settle(c.lines), c.expected) << c.send;
    }
}

TEST_F(NetHostTest, RpcModesFromTheServer) {
    JoinAll(nullptr);
    struct Case {
        const char* send;
        int lines;
        const char* expected;
    };
    const Case cases[] = {
        {"server:sendRPC(srp.all, 0.1)", 4,
         "C1 all 1 0.10000000149012 from 1 to false\nC2 all 1 0.10000000149012 from 1 to false\n"
         "C3 all 1 0.10000000149012 from 1 to false\nS all 1 0.10000000149012 from local to false"},
        {"server:sendRPC(srp.other, 'x')", 3,
         "C1 other 1 x from 1 to false\nC2 other 1 x from 1 to false\nC3 other 1 x from 1 to false"},
        {"server:sendRPC(srp.server, nil)", 1, "S server 1 nil from local to false"},
        {"server:sendRPCTo(known.S[3], srp.to, 'y')", 1, "C2 to 1 y from 1 to local"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run("clearLog()"), 0);
        ASSERT_EQ(Run(c.send), 0);
        EXPECT_EQ(Settle(c.lines), c.expected) << c.send;
    }
}

TEST_F(NetHostTest, SendRpcToForwardsThroughTheServer) {
    JoinAll(nullptr);
    // The first client knows the third; the server forwards without
    // running it; the third never heard of the first, so its sender is false.
    ASSERT_EQ(Run("clearLog() clients[1].host:sendRPCTo(known.C1[4], clients[1].rpc.to, 'fwd')"), 0);
    EXPECT_EQ(Settle(1), "C3 to 1 fwd from false to local");
    // The third to the server.
    ASSERT_EQ(Run("clearLog() clients[3].host:sendRPCTo(clients[3].host:getServerPeer(), clients[3].rpc.to, 'up')"), 0);
    EXPECT_EQ(Settle(1), "S to 1 up from 4 to local");
    // The local peer: at once, nothing sent.
    ASSERT_EQ(Run("clearLog() clients[2].host:sendRPCTo(clients[2].host:getLocalPeer(), clients[2].rpc.all, 'here')"),
              0);
    EXPECT_EQ(String("return table.concat(log, '\\n')"), "C2 all 1 here from local to local");
    EXPECT_EQ(Settle(1), "C2 all 1 here from local to local");
    // No RPC is current outside a call.
    EXPECT_EQ(String("local s, t = H.getCurrentRPCPeers() return tostring(s) .. ' ' .. tostring(t)"), "false false");
}

TEST_F(NetHostTest, RegistrationAfterStartAndUnknownIds) {
    testing::internal::CaptureStdout();
    StartServer(nullptr);
    Join(1, nullptr);
    ASSERT_TRUE(StepUntil("has('C1 accepted 1')"));
    fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    // The server has an RPC the client lacks.
    EXPECT_NE(printed.find("failed sync rpc mapping:serverOnly, 7\n"), std::string::npos) << printed;

    BeginCapture();
    ASSERT_EQ(Run("late = R.new() late:init('late', function() note('late ran') end, R.RPC_MODE_ALL) "
                  "server:registerRPC(late) server:sendRPC(late) clients[1].host:registerRPC(late)"),
              0);
    std::string logged = EndCapture();
    EXPECT_NE(logged.find("NET ERROR: cannot register RPC after host started.\n"), std::string::npos) << logged;
    Step(10);
    EXPECT_FALSE(Bool("return has('late ran')"));

    // The client's own RPC never got an id from the server's table: it goes
    // out as id 0 and the server drops it.
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("clearLog() clients[1].host:sendRPC(clients[1].rpc.clientOnly, 1)"), 0);
    Step(30);
    fflush(stdout);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("failed reading RPC message\n"), std::string::npos) << printed;
    EXPECT_EQ(String("return table.concat(log, '\\n')"), "");
}

// The removed client is told at once (its last messages and the disconnect
// are not thrown away with a reset), and the others hear that it left.
TEST_F(NetHostTest, DisconnectPeerTellsTheClient) {
    JoinAll(nullptr);
    ASSERT_EQ(Run("clearLog()"), 0);
    EXPECT_TRUE(Bool("return server:disconnectPeer(known.S[3])"));
    EXPECT_TRUE(StepUntil("has('C2 closed 1')")) << String("return table.concat(log, '\\n')");
    EXPECT_TRUE(StepUntil("has('C1 left 3')"));
    EXPECT_TRUE(Bool("return has('S closed 3')"));
    // Refused: on a client host, for the local peer, for a peer without connection.
    EXPECT_FALSE(Bool("return clients[1].host:disconnectPeer(clients[1].host:getServerPeer())"));
    EXPECT_FALSE(Bool("return server:disconnectPeer(server:getLocalPeer())"));
    EXPECT_FALSE(Bool("return server:disconnectPeer(known.S[3])"));
    EXPECT_FALSE(Bool("return server:disconnectPeer(known.C1[4])"));
    EXPECT_FALSE(Bool("return server:startServer('127.0.0.1', 0)")) << "started already";
}

// A server that never answers: the failure comes on the first step more
// than 30 seconds (on the network clock) after the connect.
TEST_F(NetHostTest, ConnectTimesOutOnTheInjectedClock) {
    ENetSocket silent = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_NE(silent, ENET_SOCKET_NULL);
    ENetAddress bind;
    enet_address_set_host(&bind, "127.0.0.1");
    bind.port = 0;
    ASSERT_EQ(enet_socket_bind(silent, &bind), 0);
    ENetAddress bound;
    ASSERT_EQ(enet_socket_get_address(silent, &bound), 0);

    NetTestClock::Value() = 1000.0;
    KESPNetworkClock::SetSource(&NetTestClock::Now);
    std::string code = "A = KESPNetworkMgr.createHost() watch(A, 'A') B = KESPNetworkMgr.createHost() watch(B, 'B') "
                       "assert(A:connectServer('127.0.0.1', " + std::to_string(bound.port) + ")) "
                       "assert(B:connectServer('127.0.0.1', " + std::to_string(bound.port) + "))";
    ASSERT_EQ(Run(code.c_str()), 0);
    Step(3);
    NetTestClock::Value() = 1030.0;
    Step(3);
    EXPECT_EQ(String("return table.concat(log, '\\n')"), "");
    EXPECT_EQ(Number("return A:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_CONNECTING);
    EXPECT_FALSE(Bool("return A:getServerPeer():isConnected()"));
    NetTestClock::Value() = 1030.01;
    mgr->Update();
    // Both hosts in one step, in the order they were made.
    EXPECT_EQ(String("return table.concat(log, '\\n')"), "A failed 0\nB failed 0");
    EXPECT_EQ(Number("return A:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_DISCONNECTED);
    EXPECT_FALSE(Bool("return A:connectServer('127.0.0.1', 1)")) << "the ENet host stays until shutdown";
    EXPECT_TRUE(Bool("return A:shutdown()"));
    enet_socket_destroy(silent);
}

TEST_F(NetHostTest, HostsAndPeersComeOnlyFromTheEngine) {
    BeginCapture();
    EXPECT_TRUE(Bool("return KESPNetworkHost.new() == nil"));
    EXPECT_TRUE(Bool("return KESPNetworkPeer.new() == nil"));
    std::string logged = EndCapture();
    EXPECT_NE(logged.find("unsupported"), std::string::npos) << logged;
    EXPECT_TRUE(Bool("return KESPNetworkRPC.new() ~= nil"));
    EXPECT_EQ(Number("return KESPNetworkHost['EVENT_REMOTE_DISCONNECTED\\t']"), 12);
    EXPECT_TRUE(Bool("return KESPNetworkHost.EVENT_REMOTE_DISCONNECTED == nil"));
    EXPECT_EQ(Number("return KESPNetworkPeer.PEER_STATE_SERVER"), 4);
    EXPECT_EQ(Number("return KESPNetworkRPC.RPC_MODE_ALL_BUFFERED"), 7);
}

TEST(NetManager, ENetIsInitialisedOncePerProcess) {
    jb_vfs_init();
    JBLog::InstallContextHook();
    for (int i = 0; i < 2; ++i) {
        JBContext* context = JBContextMgr::Create();
        KESPNetworkMgr* mgr = KESPNetworkMgr::Affirm();
        ASSERT_NE(mgr, nullptr);
        KESPNetworkHost* host = mgr->CreateHost();
        EXPECT_EQ(mgr->mHosts.Head()->Owner(), host);
        EXPECT_EQ(KESPNetworkMgr::ENetInitializations(), 1);
        JBContextMgr::Delete(context);
    }
}

// Listeners and RPC functions that shut their own host down in the middle
// of its step: the step ends with the ENet host it began with, and nothing
// it still held is used after it went.
TEST_F(NetHostTest, ShutdownFromInsideTheStep) {
    StartServer(nullptr);
    ASSERT_EQ(Run("server:setListener(H.EVENT_CONNECTION_ACCEPTED, function(h, p) note('S accepted', peerId(p)) "
                  "if peerId(p) == 3 then h:shutdown() end end) "
                  "srp.all:init('all', function(...) note('S all ran') server:shutdown() end, R.RPC_MODE_ALL)"),
              0);
    Join(1, nullptr);
    ASSERT_TRUE(StepUntil("has('C1 accepted 1')"));
    // The server's RPC function shuts the server down before the relay.
    ASSERT_EQ(Run("clients[1].host:sendRPC(clients[1].rpc.all, 1)"), 0);
    ASSERT_TRUE(StepUntil("has('S all ran')"));
    EXPECT_EQ(Number("return server:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_DISCONNECTED);
    ASSERT_TRUE(StepUntil("has('C1 closed 1')"));
    // Started again; the next accepted client makes the listener shut it
    // down at once, from inside the dispatch of that client's connect.
    ASSERT_EQ(Run("assert(server:startServer('127.0.0.1', 0)) PORT = boundPort(server)"), 0);
    Join(2, nullptr);
    ASSERT_TRUE(StepUntil("has('S accepted 3')"));
    Step(20);
    EXPECT_EQ(Number("return server:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_DISCONNECTED);
    // What was queued for the client went out with the shutdown's goodbye.
    EXPECT_TRUE(StepUntil("has('C2 accepted 1') and has('C2 closed 1')"));
    // A client whose listener shuts it down when its server goes.
    ASSERT_EQ(Run("server:shutdown() assert(server:startServer('127.0.0.1', 0)) PORT = boundPort(server)"), 0);
    Join(3, nullptr);
    ASSERT_EQ(Run("clients[3].host:setListener(H.EVENT_CONNECTION_CLOSED, function(h, p) note('C3 closed') "
                  "h:shutdown() end)"),
              0);
    ASSERT_TRUE(StepUntil("has('C3 accepted 1')"));
    ASSERT_EQ(Run("server:shutdown()"), 0);
    ASSERT_TRUE(StepUntil("has('C3 closed')"));
    EXPECT_EQ(Number("return clients[3].host:getLocalPeer():getState()"), KESPNetworkPeer::PEER_STATE_DISCONNECTED);
}
