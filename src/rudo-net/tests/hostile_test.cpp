// Hostile peers, driven by a python3-enet client that is not ours: a wrong
// password again and again, spoofed senders, a flood of connections, and
// truncated, lying, garbage and oversized packets. None may crash the
// server, grow its records without bound, or let one peer act as another;
// the password never reaches the log.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"

namespace {

const char* kHostilePrelude = R"lua(
log = {}
function note(s) log[#log + 1] = s end
function has(line) for _, l in ipairs(log) do if l == line then return true end end return false end
function count(prefix) local n = 0 for _, l in ipairs(log) do if l:sub(1, #prefix) == prefix then n = n + 1 end end return n end
function all() return table.concat(log, "\n") end
H, R = KESPNetworkHost, KESPNetworkRPC
function who(p) if not p then return "false" end if p:isLocal() then return "local" end return tostring(peerId(p)) end
function whoRpc(tag)
    local r = R.new()
    r:init("who", function(...)
        local s, g = H.getCurrentRPCPeers()
        local n = select('#', ...)
        note(tag .. " who " .. tostring((select(n, ...))) .. " from " .. who(s) .. " to " .. who(g))
    end, R.RPC_MODE_SERVER)
    return r
end
function watch(host, tag)
    host:setListener(H.EVENT_CONNECTION_ACCEPTED, function(h, p) note(tag .. " accepted " .. who(p)) end)
    host:setListener(H.EVENT_CONNECTION_CLOSED, function(h, p) note(tag .. " closed " .. who(p)) end)
    host:setListener(H.EVENT_CONNECTION_FAILED, function(h, r) note(tag .. " failed " .. r) end)
end
)lua";

class NetHostileTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        if (!jbtest::PythonHas("enet")) GTEST_SKIP() << "python3-enet is not installed";
        ASSERT_EQ(Run(kHostilePrelude), 0);
    }
    void StartServer(const char* password, int maxPeers = 16) {
        std::string code = "server = KESPNetworkMgr.createHost() watch(server, 'S') server:registerRPC(whoRpc('S')) ";
        if (password) code += std::string("server:setPassword('") + password + "') ";
        code += "assert(server:startServer('127.0.0.1', 0, " + std::to_string(maxPeers) + ")) PORT = boundPort(server)";
        ASSERT_EQ(Run(code.c_str()), 0);
        server = Global<KESPNetworkHost>("server");
        ASSERT_NE(server, nullptr);
    }
    int Port() { return static_cast<int>(Number("return PORT")); }

    // Runs the hostile peer while this thread steps the manager; its last
    // line of output (JSON). `watch` runs after every step.
    std::string RunPeer(std::vector<std::string> args, const std::function<void()>& watch = nullptr) {
        std::atomic<bool> done{false};
        std::string out;
        int status = -1;
        std::string script = std::string(JB_TEST_DIR) + "/hostile_peer.py";
        std::thread peer([&] {
            status = jbtest::RunPython(script, args, &out);
            done = true;
        });
        auto start = std::chrono::steady_clock::now();
        // Until the peer ends (its own waits are bounded; this limit only a hang reaches).
        while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(600)) {
            Step();
            if (watch) watch();
        }
        peer.join();
        for (int i = 0; i < 20; ++i) {
            Step();
            if (watch) watch();
        }
        EXPECT_EQ(status, 0) << out;
        size_t end = out.find_last_not_of('\n');
        if (end == std::string::npos) return std::string();
        size_t begin = out.rfind('\n', end);
        return out.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
    }
    // Steps until the server holds no more than `n` records (ENet reports
    // ended connections in its own time).
    bool RecordsComeDownTo(size_t n, double seconds = 300.0) {
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            Step();
            if (server->CountRecords() <= n) return true;
        }
        return false;
    }

    KESPNetworkHost* server = nullptr;
};

}  // namespace

// One attempt per connection: the first wrong password is answered, the
// connection closes, and neither more wrong ones nor the right one after
// them get in. The password is in neither the log nor the output.
TEST_F(NetHostileTest, WrongPasswordAgainAndAgainOnOneConnection) {
    StartServer("secret");
    BeginCapture();
    testing::internal::CaptureStdout();
    std::string result = RunPeer({"password", std::to_string(Port()), "secret"});
    fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    std::string logged = EndCapture();
    EXPECT_NE(result.find("\"failed\": 1,"), std::string::npos) << result;
    EXPECT_NE(result.find("\"accepted\": false"), std::string::npos) << result;
    EXPECT_NE(result.find("\"disconnected\": true"), std::string::npos) << result;
    EXPECT_EQ(String("return all()"), "");
    EXPECT_TRUE(RecordsComeDownTo(0));
    for (const char* secret : {"secret", "wrong"}) {
        EXPECT_EQ(printed.find(secret), std::string::npos) << printed;
        EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
    }

    // The right password on a connection of its own: the request, then the
    // RPC table and the acceptance, in that order.
    result = RunPeer({"goodpass", std::to_string(Port()), "secret"});
    EXPECT_NE(result.find("\"kinds\": [6, 4, 9]"), std::string::npos) << result;
    EXPECT_NE(result.find("\"id\": 2"), std::string::npos) << result;
    EXPECT_TRUE(Bool("return has('S accepted 2')"));
}

// A client speaks only for itself: calls that claim another sender, or name
// peers the server does not know, are dropped; references by address in a
// payload make no records.
TEST_F(NetHostileTest, SpoofedSendersAndReferencesByAddress) {
    StartServer(nullptr);
    ASSERT_EQ(Run("c = KESPNetworkMgr.createHost() watch(c, 'C') c:registerRPC(whoRpc('C')) "
                  "assert(c:connectServer('127.0.0.1', PORT))"),
              0);
    ASSERT_TRUE(StepUntil("has('C accepted 1')"));
    int victimPort = static_cast<int>(Number("return boundPort(c)"));
    size_t most = 0;
    std::string result = RunPeer({"spoof", std::to_string(Port()), "2", std::to_string(victimPort)},
                                 [&] { most = std::max(most, server->CountRecords()); });
    EXPECT_NE(result.find("\"id\": 3"), std::string::npos) << result;
    ASSERT_TRUE(StepUntil("has('C who forwarded from 3 to local')")) << String("return all()");
    Step(20);
    EXPECT_TRUE(Bool("return has('S who honest from 3 to false')")) << String("return all()");
    EXPECT_EQ(Number("return count('S who arg-ref from 3')"), 50);
    // Nothing else ran anywhere: no call as the victim, as the server, by
    // address, without a sender, or for a target nobody knows.
    EXPECT_EQ(Number("return count('S who')"), 51) << String("return all()");
    EXPECT_EQ(Number("return count('C who')"), 1) << String("return all()");
    // The records: the two clients, never one for an address in a payload.
    EXPECT_EQ(most, 2u);
    EXPECT_EQ(server->CountRecords(), 2u);
    // Nothing the client sent in the server's name changed the server or the victim.
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetLocalPeer()->mId, 1u);
    EXPECT_TRUE(Bool("return c:getLocalPeer():getState() == KESPNetworkPeer.PEER_STATE_CLIENT"));
    EXPECT_EQ(String("return all():match('S closed') or 'none'"), "none");
}

// More connections than the host has room for: ENet turns the rest away,
// the records never outnumber the room, and they all go when the
// connections do.
TEST_F(NetHostileTest, FloodOfPeers) {
    StartServer("pw", 8);
    size_t most = 0;
    std::string result = RunPeer({"flood", std::to_string(Port()), "40"},
                                 [&] { most = std::max(most, server->CountRecords()); });
    EXPECT_NE(result.find("\"connected\": 8,"), std::string::npos) << result;
    EXPECT_LE(most, 8u);
    EXPECT_GT(most, 0u);
    EXPECT_TRUE(RecordsComeDownTo(0));
    EXPECT_EQ(String("return all()"), "");
}

// Truncated, lying, garbage and oversized packets on one connection; the
// other connection's calls still arrive, from the right sender.
TEST_F(NetHostileTest, MalformedAndOversizedPackets) {
    StartServer(nullptr);
    testing::internal::CaptureStdout();
    size_t most = 0;
    std::string result =
        RunPeer({"malformed", std::to_string(Port())}, [&] { most = std::max(most, server->CountRecords()); });
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(result.find("\"id\": 2"), std::string::npos) << result;
    EXPECT_TRUE(StepUntil("has('S who last from 2 to false')")) << String("return all()");
    EXPECT_LE(most, 2u);
    EXPECT_TRUE(server->IsServer());
}
