// LAN discovery: the client and server actions against plain Python
// sockets on 127.0.0.1 (the right key, a wrong key, a wrong first byte),
// their time-outs on an injected clock, and the broadcast itself inside a
// network namespace the test makes (skipped where namespaces are refused).
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "rudo-net/KESPNetworkBroadcast.h"
#include "rudo-sim/RUDOActionTree.h"

namespace {

const char* kDiscoveryPrelude = R"lua(
heard = {}
function listenFor(client, tag)
    client:setListener(KESPNetworkBroadcastClient.EVENT_BROADCAST_RECEIVED, function(a, address, port)
        heard[#heard + 1] = string.format("%s %d %d %d", tag, STEP or 0, address, port)
    end)
end
function heardText() return table.concat(heard, "\n") end
)lua";

// A port no one uses right now (the system's choice, given back).
int FreeUdpPort() {
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress a;
    enet_address_set_host(&a, "127.0.0.1");
    a.port = 0;
    enet_socket_bind(s, &a);
    ENetAddress bound;
    enet_socket_get_address(s, &bound);
    enet_socket_destroy(s);
    return bound.port;
}

class NetDiscoveryTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        tree = new RUDOActionTree;
        tree->Retain();
        RUDOLuaState state(L);
        state.Push(static_cast<RUDOLuaObject*>(tree->AffirmRoot()));
        lua_setglobal(L, "ROOT");
        ASSERT_EQ(Run(kDiscoveryPrelude), 0);
    }
    void TearDown() override {
        Run("ROOT = nil");
        if (tree) tree->Release();
        NetTest::TearDown();
    }
    void StepTree(int times = 1) {
        for (int i = 0; i < times; ++i) {
            ++step;
            lua_pushnumber(L, step);
            lua_setglobal(L, "STEP");
            tree->Update(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs the Python end while the tree steps; its last line of output.
    std::string RunPeer(std::vector<std::string> args) {
        std::atomic<bool> done{false};
        std::string out;
        int status = -1;
        std::string script = std::string(JB_TEST_DIR) + "/discovery_peer.py";
        std::thread peer([&] {
            status = jbtest::RunPython(script, args, &out);
            done = true;
        });
        auto start = std::chrono::steady_clock::now();
        // Until the peer ends (its own waits are bounded; this limit only a hang reaches).
        while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(600)) StepTree();
        peer.join();
        StepTree(20);
        EXPECT_EQ(status, 0) << out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        size_t nl = out.rfind('\n');
        return nl == std::string::npos ? out : out.substr(nl + 1);
    }

    RUDOActionTree* tree = nullptr;
    int step = 0;
};

}  // namespace

TEST_F(NetDiscoveryTest, ClientHearsOnlyAnswersWithItsKey) {
    int port = FreeUdpPort();
    // The request goes to 127.0.0.1 only (address set), never broadcast.
    std::string code = "client = KESPNetworkBroadcastClient.new() client:init(" + std::to_string(port) +
                       ", 'game-key', 0, 16777343) listenFor(client, 'C') client:start(ROOT)";
    // The answering end must be listening before the request goes out.
    std::string ready = dir.file("ready");
    std::atomic<bool> done{false};
    std::string out;
    int status = -1;
    std::thread peer([&] {
        status = jbtest::RunPython(std::string(JB_TEST_DIR) + "/discovery_peer.py",
                                   {"answer", std::to_string(port), "game-key", ready}, &out);
        done = true;
    });
    // Until the peer is ready (ten minutes only a hang reaches).
    for (int i = 0; i < 60000 && !done && access(ready.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Run(code.c_str()), 0);
    auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(600)) StepTree();
    peer.join();
    StepTree(20);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"request\": \"3367616d652d6b6579\""), std::string::npos) << out;  // "3" "game-key"
    int pyPort = atoi(out.substr(out.find("\"port\": ") + 8).c_str());
    int otherPort = atoi(out.substr(out.find("\"other\": ") + 9).c_str());
    // Three answers: exact, with more after it, and from the second socket;
    // one per step.
    std::string heard = String("local t = {} for i, h in ipairs(heard) do t[i] = h:gsub('^C %d+ ', '') end "
                               "return table.concat(t, '\\n')");
    EXPECT_EQ(heard, "16777343 " + std::to_string(pyPort) + "\n16777343 " + std::to_string(pyPort) + "\n16777343 " +
                         std::to_string(otherPort));
    EXPECT_TRUE(Bool("return client:isActive()")) << "time-out 0: listens until stopped";
    ASSERT_EQ(Run("client:stop()"), 0);
    EXPECT_TRUE(Bool("return client:isDone()"));
}

TEST_F(NetDiscoveryTest, ServerAnswersOnlyItsKeyAtItsLength) {
    int port = FreeUdpPort();
    std::string code = "server = KESPNetworkBroadcastServer.new() server:init(" + std::to_string(port) +
                       ", 'game-key') server:start(ROOT)";
    ASSERT_EQ(Run(code.c_str()), 0);
    EXPECT_TRUE(Bool("return server:isActive() and not server:isDone()"));
    std::string result = RunPeer({"ask", std::to_string(port), "game-key"});
    EXPECT_EQ(result,
              "{\"longer\": false, \"right\": true, \"right_again\": true, \"wrong_byte\": false, \"wrong_key\": false}");
    ASSERT_EQ(Run("server:stop()"), 0);
    EXPECT_TRUE(Bool("return server:isDone()"));
}

TEST_F(NetDiscoveryTest, PortZeroOpensNothingAndEndsAtOnce) {
    ASSERT_EQ(Run("c = KESPNetworkBroadcastClient.new() c:init(0, 'k') c:start(ROOT) "
                  "s = KESPNetworkBroadcastServer.new() s:init(0, 'k') s:start(ROOT)"),
              0);
    EXPECT_TRUE(Bool("return c:isDone() and s:isDone()"));
    StepTree(2);
    EXPECT_FALSE(Bool("return c:isActive() or s:isActive()"));
    EXPECT_EQ(Number("return KESPNetworkBroadcastClient.EVENT_BROADCAST_RECEIVED"), 7);
}

TEST_F(NetDiscoveryTest, TimeOutOnTheInjectedClock) {
    NetTestClock::Value() = 500.0;
    KESPNetworkClock::SetSource(&NetTestClock::Now);
    // Port 9 on 127.0.0.1: nobody answers.
    ASSERT_EQ(Run("a = KESPNetworkBroadcastClient.new() a:init(9, 'k', 2, 16777343) a:start(ROOT) "
                  "b = KESPNetworkBroadcastClient.new() b:init(9, 'k', 0, 16777343) b:start(ROOT)"),
              0);
    StepTree(2);
    NetTestClock::Value() = 501.9;
    StepTree(2);
    EXPECT_TRUE(Bool("return a:isActive()"));
    NetTestClock::Value() = 502.1;
    StepTree(2);
    EXPECT_FALSE(Bool("return a:isActive()"));
    EXPECT_TRUE(Bool("return a:isDone()"));
    NetTestClock::Value() = 5000.0;
    StepTree(2);
    EXPECT_TRUE(Bool("return b:isActive()")) << "time-out 0";
    // Started again: a new request, and the time-out counts from it.
    ASSERT_EQ(Run("a:start(ROOT)"), 0);
    NetTestClock::Value() = 5001.5;
    StepTree(2);
    EXPECT_TRUE(Bool("return a:isActive()"));
    NetTestClock::Value() = 5002.5;
    StepTree(2);
    EXPECT_FALSE(Bool("return a:isActive()"));
    ASSERT_EQ(Run("b:stop()"), 0);
}

// The broadcast itself, only inside a network namespace of the test's own:
// a veth pair with a default route, so that 255.255.255.255 leaves nothing
// but the namespace. Two servers with the key answer (one event per step),
// one with another key does not.
TEST_F(NetDiscoveryTest, BroadcastInsideANamespace) {
    if (!getenv("JB_NET_IN_NAMESPACE")) {
        if (jbtest::RunCommand("unshare -rn true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "network namespaces are not allowed here (unshare -rn failed): broadcast not tested";
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        std::string setup =
            "ip link set lo up && ip link add v0 type veth peer name v1 && "
            "ip addr add 10.45.0.1/24 broadcast 10.45.0.255 dev v0 && ip addr add 10.45.0.2/24 broadcast 10.45.0.255 "
            "dev v1 && ip link set v0 up && ip link set v1 up && ip route add default dev v0";
        if (jbtest::RunCommand("unshare -rn sh -c " + jbtest::ShellQuote(setup) + " >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "cannot make a veth pair inside a network namespace here: broadcast not tested";
        std::string out;
        std::string inner = setup + " && JB_NET_IN_NAMESPACE=1 exec " + jbtest::ShellQuote(self) +
                            " --gtest_filter=NetDiscoveryTest.BroadcastInsideANamespace 2>&1";
        int status = jbtest::RunCommand("unshare -rn sh -c " + jbtest::ShellQuote(inner), &out);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    int port = 40455;  // the namespace is ours alone
    std::string code = "s1 = KESPNetworkBroadcastServer.new() s1:init(" + std::to_string(port) +
                       ", 'lan') s1:start(ROOT) s2 = KESPNetworkBroadcastServer.new() s2:init(" + std::to_string(port) +
                       ", 'lan') s2:start(ROOT) s3 = KESPNetworkBroadcastServer.new() s3:init(" + std::to_string(port) +
                       ", 'other') s3:start(ROOT) c = KESPNetworkBroadcastClient.new() c:init(" + std::to_string(port) +
                       ", 'lan') listenFor(c, 'C') c:start(ROOT)";
    ASSERT_EQ(Run(code.c_str()), 0);
    ASSERT_TRUE(Bool("return s1:isActive() and s2:isActive() and s3:isActive() and c:isActive()"));
    for (int i = 0; i < 100 && Number("return #heard") < 2; ++i) StepTree();
    StepTree(10);
    ASSERT_EQ(Number("return #heard"), 2) << String("return heardText()");
    // Both from port 40455 of an address of the namespace, on two steps in a row.
    std::string first = String("return heard[1]"), second = String("return heard[2]");
    int step1 = 0, step2 = 0;
    unsigned long a1 = 0, a2 = 0;
    int p1 = 0, p2 = 0;
    ASSERT_EQ(sscanf(first.c_str(), "C %d %lu %d", &step1, &a1, &p1), 3) << first;
    ASSERT_EQ(sscanf(second.c_str(), "C %d %lu %d", &step2, &a2, &p2), 3) << second;
    EXPECT_EQ(p1, port);
    EXPECT_EQ(p2, port);
    EXPECT_EQ(step2, step1 + 1);
    EXPECT_EQ(a1 & 0xFFFFFFu, 10u | (45u << 8)) << a1;  // 10.45.0.x
    EXPECT_EQ(a2 & 0xFFFFFFu, 10u | (45u << 8)) << a2;
    Run("c:stop() s1:stop() s2:stop() s3:stop()");
}
