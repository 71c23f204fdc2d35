// The endpoint beside clients that send their requests slowly or not at all,
// and the requests it refuses, driven over raw loopback sockets (exact bytes
// in, exact bytes out) while the simulation steps the action.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <civetweb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "rudo-http/KESPHttpServer.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

// Named, not anonymous: the test files of a unity batch share one.
namespace httpguard {

using Clock = std::chrono::steady_clock;

// A connected loopback socket, or -1.
int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the server closes the connection. The limit only guards
// against a hang: it is minutes, and reaching it is reported in the text.
std::string ReadToClose(int fd, int limitMs = 180000) {
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        if (Clock::now() >= end) return got + "<no close from the server within the limit>";
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return got;
        got.append(buffer, static_cast<size_t>(n));
    }
}

// One whole exchange: the request's bytes sent, the answer read to the
// server's close.
std::string Exchange(int port, const std::string& request) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return "<no connection>";
    std::string answer = SendAll(fd, request) ? ReadToClose(fd) : "<send failed>";
    close(fd);
    return answer;
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
std::string Body(const std::string& answer) {
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

class HttpEndpointGuardTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        mg_init_library(0);
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        sim = RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOAction, KESPHttpServer>();
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("index.txt"), "answered"));
    }
    void TearDown() override {
        ASSERT_EQ(Run("if server then server:stop() end"), 0);
        RudoLuaTest::TearDown();
    }

    // The global "server" serving the test folder, with the further options
    // given (a Lua table constructor's body); answers its port.
    int StartServer(const std::string& more = "") {
        const std::string code =
            "server = KESPHttpServer.new()\n"
            "server:start({listening_ports = '127.0.0.1:0', document_root = '" +
            dir.path() + "'" + more + "})\n";
        EXPECT_EQ(Run(code.c_str()), 0);
        KESPHttpServer* s = Server();
        return s ? s->GetPort() : 0;
    }
    KESPHttpServer* Server() {
        lua_getglobal(L, "server");
        RUDOLuaState state(L);
        auto* s = state.GetLuaObject<KESPHttpServer>(-1, false);
        lua_pop(L, 1);
        return s;
    }
    void Step() { sim->StepSimulation(1.0 / 60.0, 1); }
    // Steps until the future is ready: the requests wait on the update.
    template <class T>
    T StepUntil(std::future<T>& f) {
        while (f.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) Step();
        return f.get();
    }
    // Waits (stepping) until the server's workers hold `n` connections; the
    // limit, minutes, only guards against a hang.
    bool WaitHeld(size_t n) {
        const auto end = Clock::now() + std::chrono::minutes(3);
        while (Server()->CountConnections() < n) {
            if (Clock::now() >= end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    RUDOSim* sim = nullptr;
};

const char kWholeRequest[] = "GET /index.txt HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";

// Clients that send half a request and stop, and clients that trickle
// theirs a byte at a time: each is kept on a connection of its own.
class SlowClients {
public:
    ~SlowClients() { End(); }

    // `count` connections, every second one trickling; false when one could
    // not connect.
    bool Open(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ConnectLoopback(port);
            if (fd < 0) return false;
            mConnected.push_back(Clock::now());
            mFds.push_back(fd);
            if (!SendAll(fd, "GET /index.txt HTTP/1.1\r\nHost: a\r\n")) return false;
        }
        mTrickler = std::thread([this] { Trickle(); });
        return true;
    }
    size_t Count() const { return mFds.size(); }

    // Waits until the server has closed every connection and answers, for
    // each, the time from its connect to its close (a negative one: not
    // closed within the limit, minutes).
    std::vector<double> WaitDropped() {
        std::vector<double> held(mFds.size(), -1.0);
        size_t open = mFds.size();
        const auto end = Clock::now() + std::chrono::minutes(3);
        while (open > 0 && Clock::now() < end) {
            std::vector<pollfd> polled;
            std::vector<size_t> which;
            for (size_t i = 0; i < mFds.size(); ++i) {
                if (held[i] >= 0.0) continue;
                polled.push_back({mFds[i], POLLIN, 0});
                which.push_back(i);
            }
            if (poll(polled.data(), polled.size(), 100) <= 0) continue;
            for (size_t k = 0; k < polled.size(); ++k) {
                if (!polled[k].revents) continue;
                char buffer[4096];
                if (recv(polled[k].fd, buffer, sizeof buffer, 0) > 0) continue;  // an error page first
                held[which[k]] = std::chrono::duration<double>(Clock::now() - mConnected[which[k]]).count();
                --open;
            }
        }
        return held;
    }

    void End() {
        mStop = true;
        if (mTrickler.joinable()) mTrickler.join();
        for (int fd : mFds) close(fd);
        mFds.clear();
    }

private:
    // A byte of a long header every 20 ms to each trickling connection,
    // bounded: a few kilobytes at most, well inside the library's request
    // buffer, and never past the stop.
    void Trickle() {
        const std::string header = "X-Slow: " + std::string(4000, 'a');
        for (size_t at = 0; at < header.size() && !mStop; ++at) {
            for (size_t i = 1; i < mFds.size(); i += 2) send(mFds[i], &header[at], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::vector<int> mFds;
    std::vector<Clock::time_point> mConnected;
    std::thread mTrickler;
    std::atomic<bool> mStop{false};
};

// `count` whole requests one after another (each on a connection of its
// own) while the test steps: each answer's status line and body, and the
// slowest answer in seconds.
struct WholeRequests {
    std::vector<std::string> answers;
    double slowest = 0.0;
};
std::future<WholeRequests> AskWhole(int port, int count) {
    return std::async(std::launch::async, [port, count] {
        WholeRequests result;
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            const std::string answer = Exchange(port, kWholeRequest);
            result.slowest = std::max(result.slowest, std::chrono::duration<double>(Clock::now() - start).count());
            result.answers.push_back(StatusLine(answer) + " " + Body(answer));
        }
        return result;
    });
}

constexpr int kSlowClients = 200;

// Two hundred slow clients each hold a worker of their own, and whole
// requests made beside them are answered while every one of them is still
// held. The request time-out is long here, so that it is not what frees the
// workers; the slowest answer is printed (the goal is well under a second).
TEST_F(HttpEndpointGuardTest, WholeRequestsAreAnsweredBesideTwoHundredSlowClients) {
    const int port = StartServer(", request_timeout_ms = '600000'");
    ASSERT_GT(port, 0);
    SlowClients slow;
    ASSERT_TRUE(slow.Open(port, kSlowClients));
    ASSERT_TRUE(WaitHeld(kSlowClients)) << "the workers hold " << Server()->CountConnections() << " of " << kSlowClients
                                        << " slow connections";
    auto whole = AskWhole(port, 20);
    const WholeRequests result = StepUntil(whole);
    for (const std::string& answer : result.answers) EXPECT_EQ(answer, "HTTP/1.1 200 OK answered");
    EXPECT_GE(Server()->CountConnections(), static_cast<size_t>(kSlowClients));
    std::printf("slowest whole request beside %d slow clients: %.3f s\n", kSlowClients, result.slowest);
}

// With the endpoint's own time-out: whole requests made while the slow
// clients are held are answered (the slowest printed), and every slow
// client is dropped once its request has not arrived whole within the
// time-out -- never before it.
TEST_F(HttpEndpointGuardTest, SlowClientsAreDroppedAtTheRequestTimeOut) {
    const int port = StartServer();
    ASSERT_GT(port, 0);
    SlowClients slow;
    ASSERT_TRUE(slow.Open(port, kSlowClients));
    auto whole = AskWhole(port, 10);
    const WholeRequests result = StepUntil(whole);
    for (const std::string& answer : result.answers) EXPECT_EQ(answer, "HTTP/1.1 200 OK answered");
    std::printf("slowest whole request beside %d slow clients: %.3f s\n", kSlowClients, result.slowest);
    const double timeout = std::atof(KESPHttpServer::kDefaultRequestTimeoutMs) / 1000.0;
    const std::vector<double> held = slow.WaitDropped();
    double longest = 0.0;
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(held[i], 0.0) << "not dropped";
        // Less a little for the two clocks' reading.
        EXPECT_GE(held[i], timeout - 0.05);
        longest = std::max(longest, held[i]);
    }
    std::printf("slow clients held %.3f s at most (time-out %.3f s)\n", longest, timeout);
}

// Requests the endpoint cannot serve as they read are answered with a
// refusal before any listener sees them: a path with an encoded NUL (it
// would name another file than it says), a request line in absolute or
// asterisk form, a body longer than the endpoint takes at once. Whole
// requests beside them are served as before.
TEST_F(HttpEndpointGuardTest, RequestsItCannotServeAreRefused) {
    const int port = StartServer(", authentication_domain = 'game.test'");
    ASSERT_GT(port, 0);
    // The listener leaves /index.txt to the library (which serves the file)
    // and answers any other path itself.
    ASSERT_EQ(Run("seen = {}\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, method, uri)\n"
                  "  seen[#seen + 1] = uri\n"
                  "  if uri ~= '/index.txt' then return 200, 'text/plain', 'listener ' .. uri end\n"
                  "end)\n"),
              0);
    const std::string hostPort = "127.0.0.1:" + std::to_string(port);
    const std::string tooLong = std::to_string(KESPHttpServer::kMaxBodyLength + 1);
    struct Case {
        std::string line;    // the request line
        std::string more;    // further headers and the body
        const char* status;  // the answer's status line starts so
        const char* body;    // null: any
        bool reachesListener;
    } cases[] = {
        {"GET /index.txt%00.png HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET /index.txt%00 HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET /index.txt%00%00.png?x=1 HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET /%00/index.txt HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET http://" + hostPort + "/index.txt HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET http://game.test:" + std::to_string(port) + "/other HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET https://elsewhere.test/index.txt HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"GET * HTTP/1.1", "", "HTTP/1.1 400", nullptr, false},
        {"POST /save HTTP/1.1", "Content-Length: 18446744073709551616\r\n\r\n", "HTTP/1.1 413", nullptr, false},
        {"POST /save HTTP/1.1", "Content-Length: 18446744073709551615\r\n\r\n", "HTTP/1.1 413", nullptr, false},
        {"POST /save HTTP/1.1", "Content-Length: " + tooLong + "\r\n\r\n", "HTTP/1.1 413", nullptr, false},
        // Served as before.
        {"GET /index.txt HTTP/1.1", "", "HTTP/1.1 200", "answered", true},
        {"GET /index%2etxt?a=%00 HTTP/1.1", "", "HTTP/1.1 200", "answered", true},
        {"GET /a%20b HTTP/1.1", "", "HTTP/1.1 200", "listener /a b", true},
        {"POST /save HTTP/1.1", "Content-Length: 5\r\n\r\nhello", "HTTP/1.1 200", "listener /save", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " " + c.more);
        const std::string before = String("return tostring(#seen)");
        const std::string request =
            c.line + "\r\nHost: " + hostPort + "\r\nConnection: close\r\n" + (c.more.empty() ? "\r\n" : c.more);
        auto f = std::async(std::launch::async, [port, request] { return Exchange(port, request); });
        const std::string answer = StepUntil(f);
        EXPECT_EQ(StatusLine(answer).substr(0, 12), c.status) << answer;
        if (c.body) EXPECT_EQ(Body(answer), c.body);
        EXPECT_EQ(String("return tostring(#seen)") != before, c.reachesListener);
    }
}

// The status codes of the answers in what a connection received, in order.
std::string Statuses(const std::string& received) {
    std::string codes;
    const std::regex status("HTTP/1\\.[01] ([0-9]{3}) ");
    for (auto it = std::sregex_iterator(received.begin(), received.end(), status); it != std::sregex_iterator(); ++it)
        codes += (codes.empty() ? "" : " ") + (*it)[1].str();
    return codes;
}

// On a connection kept open for more requests, each request gets one
// answer at most: a request the library closes without an answer after an
// earlier one it answered is still answered, one it refuses itself is
// answered once, and after a refusal or an error page the connection closes
// (what follows a refusal, a body not read, is no request).
TEST_F(HttpEndpointGuardTest, OnAKeptConnectionEachRequestGetsOneAnswer) {
    const int port = StartServer(", enable_keep_alive = 'yes'");
    ASSERT_GT(port, 0);
    const std::string absolute =
        "GET http://127.0.0.1:" + std::to_string(port) + "/index.txt HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string whole = "GET /index.txt HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string missing = "GET /missing.txt HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string closing = "GET /index.txt HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
    struct Case {
        std::string requests;
        const char* statuses;
    } cases[] = {
        {whole + absolute, "200 400"},
        // The library's error page closes the connection: the request
        // after it is not read.
        {missing + "GET * HTTP/1.1\r\nHost: a\r\n\r\n", "404"},
        {"GET index.txt HTTP/1.1\r\nHost: a\r\n\r\n", "400"},
        {whole + "GET /index.txt%00.png HTTP/1.1\r\nHost: a\r\n\r\n" + closing, "200 400"},
        {"POST /index.txt HTTP/1.1\r\nHost: a\r\nContent-Length: 2000000\r\n\r\n" + closing, "413"},
        {whole + closing, "200 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests);
        auto f = std::async(std::launch::async, [port, &c] { return Exchange(port, c.requests); });
        const std::string received = StepUntil(f);
        EXPECT_EQ(Statuses(received), c.statuses) << received;
    }
}

}  // namespace httpguard
