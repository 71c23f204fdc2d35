// The script-answered endpoint, driven by curl (the independent client)
// while the simulation steps the action.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <civetweb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "rudo-http/KESPHttpServer.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// The defaults stand for a request that has not finished: -1 and two empty strings. A test that
// compares the status line or the body therefore fails visibly when curl delivered nothing.
struct CurlAnswer {
    int exitCode = -1;
    std::string head;  // status line and headers, as received
    std::string body;  // exact bytes
};

// One request by curl: headers and body kept apart, the body byte for byte.
CurlAnswer CurlGet(const std::string& url, const std::string& bodyFile, const std::string& extra = "") {
    CurlAnswer answer;
    // "-D -" sends the headers to standard output, where RunCommand collects them, while "-o" puts
    // the body in a file, so NUL bytes in it survive. The body file and the URL are quoted for the
    // shell, but extra goes in as it is, so a caller quotes its own values. It follows the 10 s
    // limit because curl takes the last --max-time given: a limit in extra replaces this one.
    const std::string cmd =
        "curl -s --max-time 10 " + extra + " -D - -o " + jbtest::ShellQuote(bodyFile) + " " + jbtest::ShellQuote(url);
    answer.exitCode = jbtest::RunCommand(cmd, &answer.head);
    // If curl wrote no body file, the stream does not open and the body stays empty, so the exit
    // code and the head have to tell the cases apart.
    std::ifstream in(bodyFile, std::ios::binary);
    answer.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Tests reuse the same file name for one request after another. Without the removal, a request
    // that wrote no body would read the one before it.
    std::remove(bodyFile.c_str());
    return answer;
}

// Searching for the line break before the name matches whole header names at the start of a line,
// not text inside a value. The match is case-sensitive, and a header that is not there gives
// "<absent>", which differs from one with an empty value.
std::string HeaderValue(const std::string& head, const std::string& name) {
    size_t at = head.find("\r\n" + name + ":");
    if (at == std::string::npos) return "<absent>";
    // Skips the line break (2), the name and the colon (1): for Content-Type that is 2 + 12 + 1 =
    // 15 characters.
    at += name.size() + 3;
    size_t end = head.find("\r\n", at);
    std::string value = head.substr(at, end - at);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
}

// Without a line break, find gives npos and the whole text is returned, so an empty head gives an
// empty status line.
std::string StatusLine(const std::string& head) { return head.substr(0, head.find("\r\n")); }

// Three parties meet in each test: curl on a thread of its own, the server's workers, and the test
// thread, which owns the Lua state and steps the simulation. A listener runs inside a step, so a
// test that waits for a script's answer must keep stepping, and one that wants requests to pile up
// must not.
class HttpServerTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        mg_init_library(0);
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        sim = RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOAction, KESPHttpServer>();
    }
    void TearDown() override {
        // The server is stopped while the Lua state still exists, before the base class tears
        // down. Some tests have already stopped it themselves, so a second stop must also run
        // without an error.
        ASSERT_EQ(Run("if server then server:stop() end"), 0);
        RudoLuaTest::TearDown();
    }

    // Makes the global "server", started with the given options text (a
    // Lua table constructor's body), and answers its port.
    int StartServer(const std::string& options = "listening_ports = '127.0.0.1:0'") {
        // The options are pasted into Lua source between braces, so string values bring their own
        // single quotes. Port 0 asks the system for any free port, which keeps parallel runs from
        // colliding; GetPort then tells which one it was.
        const std::string code =
            "server = KESPHttpServer.new()\n"
            "server:start({" +
            options + "})\n";
        EXPECT_EQ(Run(code.c_str()), 0);
        KESPHttpServer* s = Server();
        // 0 means there is no server object to ask, which is why tests require a port above 0
        // before they send anything.
        return s ? s->GetPort() : 0;
    }
    // Looks the object up anew on each call, since a later StartServer puts another one in the
    // global. After the pop, the global itself still refers to the object, so the pointer is meant
    // for use right away and not for keeping across a restart.
    KESPHttpServer* Server() {
        lua_getglobal(L, "server");
        RUDOLuaState state(L);
        auto* s = state.GetLuaObject<KESPHttpServer>(-1, false);
        lua_pop(L, 1);
        return s;
    }
    void Step() { sim->StepSimulation(1.0 / 60.0, 1); }
    // Steps until the future is ready (the limit only a hang reaches).
    template <class T>
    T StepUntil(std::future<T>& f, int timeoutMs = 600000) {
        // Each round gives curl and the server's threads up to 2 ms, then steps once so that a
        // queued request gets its answer. If the limit passes, get() still waits for curl, whose
        // own --max-time ends it. get() also empties the future, so each one can be passed here
        // once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (f.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < end)
            Step();
        return f.get();
    }
    // Waits (no step) until the server holds `n` requests for the next
    // update: a loaded machine may take seconds to start the clients.
    bool WaitQueued(size_t n, int timeoutMs = 600000) {
        // As no step runs here, the listener is not called while waiting, and the requests counted
        // are still unanswered on return. False means the limit passed first.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Server()->CountQueued() < n) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::future<CurlAnswer> Request(const std::string& url, const std::string& name, const std::string& extra = "") {
        // The path is worked out on the test thread, and the lambda holds copies, so the worker
        // does not touch the fixture. Requests in flight together need different names, or they
        // would overwrite each other's body file.
        const std::string file = dir.file(name);
        // The async policy matters: a deferred task would not start until get(), so StepUntil
        // would keep stepping without ever seeing it ready.
        return std::async(std::launch::async, [url, file, extra] { return CurlGet(url, file, extra); });
    }
    std::string Url(int port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

    RUDOSim* sim = nullptr;
};

TEST_F(HttpServerTest, TheListenersAnswersBecomeTheReplies) {
    const int port = StartServer();
    ASSERT_GT(port, 0);
    // Each entry holds status, type and body, with one oddity per path: no type, a status that is
    // no number, NUL bytes, a number as body, an empty body. The doubled backslash leaves \0 for
    // Lua to read, so '/zeros' has the five bytes a, NUL, b, NUL, c. For an unlisted path the
    // listener returns nothing.
    ASSERT_EQ(Run("answers = {\n"
                  "  ['/json'] = {200, 'application/json', '{}'},\n"
                  "  ['/gone'] = {404, nil, 'gone'},\n"
                  "  ['/bad'] = {'abc', 'text/html', 'x'},\n"
                  "  ['/zeros'] = {201, 'application/octet-stream', 'a\\0b\\0c'},\n"
                  "  ['/number'] = {200, 'text/plain', 12345},\n"
                  "  ['/empty'] = {200, 'text/plain', ''},\n"
                  "}\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, method, uri)\n"
                  "  if uri == '/raise' then error('listener fails') end\n"
                  "  local a = answers[uri]\n"
                  "  if a then return a[1], a[2], a[3] end\n"
                  "end)\n"),
              0);
    // A missing type becomes text/plain, and a status of 'abc' becomes 400 while its type and body
    // are kept. The number 12345 is sent as its five digits. The '/zeros' body is built with an
    // explicit length of 5, because a plain C string would end at the first NUL and expect just
    // "a".
    struct Case {
        const char* path;
        const char* status;
        const char* type;
        std::string body;
    } cases[] = {
        {"/json", "HTTP/1.1 200 OK", "application/json", "{}"},
        // The status line always reads OK.
        {"/gone", "HTTP/1.1 404 OK", "text/plain", "gone"},
        {"/bad", "HTTP/1.1 400 OK", "text/html", "x"},
        {"/zeros", "HTTP/1.1 201 OK", "application/octet-stream", std::string("a\0b\0c", 5)},
        {"/number", "HTTP/1.1 200 OK", "text/plain", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto f = Request(Url(port, c.path), "body");
        CurlAnswer a = StepUntil(f);
        ASSERT_EQ(a.exitCode, 0);
        EXPECT_EQ(StatusLine(a.head), c.status);
        EXPECT_EQ(HeaderValue(a.head, "Content-Type"), c.type);
        // Counts bytes: 5 for '/zeros', so a length taken up to the first NUL would show here as
        // 1.
        EXPECT_EQ(HeaderValue(a.head, "Content-Length"), std::to_string(c.body.size()));
        EXPECT_EQ(a.body, c.body);
    }
    // No script answer (unknown path, an empty body, a listener error): the
    // library answers, and with no document root that is 404.
    for (const char* path : {"/unknown", "/empty", "/raise"}) {
        SCOPED_TRACE(path);
        auto f = Request(Url(port, path), "body");
        CurlAnswer a = StepUntil(f);
        ASSERT_EQ(a.exitCode, 0);
        // The first 12 characters are "HTTP/1.1" (8), a space and the three digits. The reason
        // text after them is the library's own and is left out of the comparison.
        EXPECT_EQ(StatusLine(a.head).substr(0, 12), "HTTP/1.1 404");
    }
}

// A status taken from the request (here the query's number) may be no
// status at all: one that no unsigned 32-bit code holds answers as a
// non-number does, with 400; a fraction keeps its whole part.
TEST_F(HttpServerTest, AStatusNumberNoCodeHoldsBecomes400) {
    const int port = StartServer();
    ASSERT_GT(port, 0);
    // The query is compiled as a Lua expression, so "/code?404.9" makes the listener return the
    // number 404.9 as its status. This lets one listener serve all the cases.
    ASSERT_EQ(Run("server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, method, uri, query)\n"
                  "  return load('return ' .. query)(), 'text/plain', 'x'\n"
                  "end)\n"),
              0);
    // 4294967296 is 2^32, one more than the largest unsigned 32-bit value. 1e309 is beyond the
    // range of a double and becomes infinity, and 0/0 is not a number. The body "x" is expected in
    // each case, as the replaced status does not discard the rest of the answer.
    struct Case {
        const char* expression;
        const char* status;
    } cases[] = {
        {"-1", "HTTP/1.1 400 OK"},     {"4294967296", "HTTP/1.1 400 OK"}, {"1e309", "HTTP/1.1 400 OK"},
        {"-1e309", "HTTP/1.1 400 OK"}, {"0/0", "HTTP/1.1 400 OK"},        {"404.9", "HTTP/1.1 404 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        auto f = Request(Url(port, std::string("/code?") + c.expression), "body");
        CurlAnswer a = StepUntil(f);
        ASSERT_EQ(a.exitCode, 0);
        EXPECT_EQ(StatusLine(a.head), c.status);
        EXPECT_EQ(a.body, "x");
    }
}

TEST_F(HttpServerTest, TheListenerGetsTheRequestWithItsHeaders) {
    const int port = StartServer();
    // The listener saves its arguments in a global, which each request overwrites, so the checks
    // for one request must come before the next is sent.
    ASSERT_EQ(Run("seen = nil\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST,\n"
                  "  function(self, method, uri, query, headers)\n"
                  "    seen = {self = self, method = method, uri = uri, query = query, headers = headers}\n"
                  "    return 200, 'text/plain', 'ok'\n"
                  "  end)\n"),
              0);
    auto f = Request(Url(port, "/args?x=1&y=2"), "body", "-H 'X-Test: v'");
    CurlAnswer a = StepUntil(f);
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.body, "ok");
    EXPECT_TRUE(Bool("return seen.self == server"));
    EXPECT_EQ(String("return seen.method"), "GET");
    EXPECT_EQ(String("return seen.uri"), "/args");
    EXPECT_EQ(String("return seen.query"), "x=1&y=2");
    EXPECT_EQ(String("return seen.headers['X-Test']"), "v");
    EXPECT_EQ(String("return type(seen.headers)"), "table");
    // Without a query string the argument is nil.
    auto g = Request(Url(port, "/plain"), "body");
    // The answer itself is not looked at; waiting for it ensures that the listener has filled
    // "seen".
    StepUntil(g);
    EXPECT_TRUE(Bool("return seen.uri == '/plain' and seen.query == nil"));
    // A request without a single header (HTTP/1.0, curl's own ones removed)
    // still gives the listener a table.
    auto h = Request(Url(port, "/bare"), "body", "-0 -H 'Host:' -H 'User-Agent:' -H 'Accept:'");
    // A header name with nothing after the colon tells curl to leave that header out. HTTP/1.0 is
    // used because HTTP/1.1 requires a Host header.
    CurlAnswer bare = StepUntil(h);
    EXPECT_EQ(bare.body, "ok");
    EXPECT_TRUE(Bool("return seen.uri == '/bare' and type(seen.headers) == 'table' and next(seen.headers) == nil"));
}

TEST_F(HttpServerTest, TwoRequestsOfOneStepAreAnsweredInThatStepTheLaterFirst) {
    const int port = StartServer();
    ASSERT_EQ(Run("order = {}\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, method, uri)\n"
                  "  order[#order + 1] = uri\n"
                  "  return 200, 'text/plain', uri\n"
                  "end)\n"),
              0);
    // No step runs while both arrive.
    auto first = Request(Url(port, "/first"), "b1");
    // Waiting for the first request to be queued before sending the second fixes the order of
    // arrival; two curl processes started together could arrive either way round.
    ASSERT_TRUE(WaitQueued(1));
    auto second = Request(Url(port, "/second"), "b2");
    ASSERT_TRUE(WaitQueued(2));
    Step();
    EXPECT_EQ(String("return table.concat(order, ' ')"), "/second /first");
    // Both answers are collected without another step, so a request left over for a later step
    // would time out in curl and come back without its body.
    EXPECT_EQ(first.get().body, "/first");
    EXPECT_EQ(second.get().body, "/second");
}

TEST_F(HttpServerTest, NothingIsServedFromTheDiskUnlessTheScriptNamesAFolder) {
    // The same name exists in the working directory and in the test's folder with different text,
    // so the body shows which one was served. The process id keeps parallel runs in one working
    // directory apart.
    const std::string name = "served-" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(jbtest::WriteFileText(name, "from the working directory"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file(name), "from the named folder"));
    int port = StartServer();
    auto f = Request(Url(port, "/" + name), "body");
    CurlAnswer a = StepUntil(f);
    EXPECT_EQ(StatusLine(a.head).substr(0, 12), "HTTP/1.1 404");
    EXPECT_EQ(a.body.find("working directory"), std::string::npos);

    // This replaces the global server with one on a port of its own, so the port has to be read
    // again.
    port = StartServer("listening_ports = '127.0.0.1:0', document_root = '" + dir.path() + "'");
    auto g = Request(Url(port, "/" + name), "body");
    a = StepUntil(g);
    EXPECT_EQ(StatusLine(a.head).substr(0, 12), "HTTP/1.1 200");
    EXPECT_EQ(a.body, "from the named folder");
    // This copy lies in the working directory, outside the test's folder, so it is removed by
    // hand.
    std::remove(name.c_str());
}

// A served folder is files, never programs: a script file a client names
// comes back as its text, whatever its extension, and nothing runs.
TEST_F(HttpServerTest, FilesInTheServedFolderAreNeverRunAsPrograms) {
    // The doubled backslashes leave \r\n for Perl to interpret. If run, the script would print a
    // header block and the body "ran by the server"; served as a file, it still starts with its
    // "#!" line.
    const std::string script = "print \"Content-Type: text/plain\\r\\n\\r\\nran by the server\";\n";
    for (const char* name : {"run.pl", "run.cgi", "run.php"}) {
        ASSERT_TRUE(jbtest::WriteFileText(dir.file(name), "#!/usr/bin/perl\n" + script));
        // With the executable bit set, a script that does not run was not merely held back by its
        // permissions.
        ASSERT_EQ(chmod(dir.file(name).c_str(), 0755), 0);
    }
    const int port = StartServer("listening_ports = '127.0.0.1:0', document_root = '" + dir.path() + "'");
    ASSERT_GT(port, 0);
    for (const char* name : {"run.pl", "run.cgi", "run.php"}) {
        auto f = Request(Url(port, std::string("/") + name), "body");
        CurlAnswer a = StepUntil(f);
        EXPECT_NE(a.body, "ran by the server") << name << " ran: " << a.head;
        EXPECT_NE(a.body.find("#!/usr/bin/perl"), std::string::npos) << name << ": " << a.head << a.body;
    }
}

// Symbolic links in the folder that lead out of it (to a file, to a folder,
// as an index file) give 404, never the file; links and files inside it are
// served.
TEST_F(HttpServerTest, NothingWhoseRealPathLeavesTheFolderIsServed) {
    // "private" is made beside "www" in the same folder, so the relative paths below really do
    // reach the file, and a 404 cannot come from a target that does not exist.
    const std::string www = dir.file("www"), secret = "the private file";
    ASSERT_EQ(mkdir(www.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("private").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("www/folder").c_str(), 0755), 0);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("private/secret.txt"), secret));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("private/index.html"), secret));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("www/index.txt"), "the public file"));
    // A relative link is resolved from the folder that holds it: one ".." leads from www to
    // private, while the link in www/folder further down needs two.
    ASSERT_EQ(symlink("../private/secret.txt", dir.file("www/link.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("private/secret.txt").c_str(), dir.file("www/absolute.txt").c_str()), 0);
    ASSERT_EQ(symlink("../private", dir.file("www/sub").c_str()), 0);
    ASSERT_EQ(symlink("../../private/secret.txt", dir.file("www/folder/index.html").c_str()), 0);
    // This link stays inside the served folder, and shows that links as such are not refused.
    ASSERT_EQ(symlink("index.txt", dir.file("www/inside.txt").c_str()), 0);
    const int port = StartServer("listening_ports = '127.0.0.1:0', document_root = '" + www + "'");
    ASSERT_GT(port, 0);
    // "/sub/" and "/folder/" name no file, so they test the index file: one is reached through a
    // linked folder, the other is itself a link. "%2e%2e" is ".." in escaped form.
    struct Case {
        const char* path;
        const char* status;
        const char* body;  // null: anything but the secret
    } cases[] = {
        {"/index.txt", "HTTP/1.1 200", "the public file"},
        {"/inside.txt", "HTTP/1.1 200", "the public file"},
        {"/link.txt", "HTTP/1.1 404", nullptr},
        {"/absolute.txt", "HTTP/1.1 404", nullptr},
        {"/sub/secret.txt", "HTTP/1.1 404", nullptr},
        {"/sub/", "HTTP/1.1 404", nullptr},
        {"/folder/", "HTTP/1.1 404", nullptr},
        {"/folder/index.html", "HTTP/1.1 404", nullptr},
        {"/%2e%2e/private/secret.txt", "HTTP/1.1 404", nullptr},
        {"/missing.txt", "HTTP/1.1 404", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // --path-as-is keeps curl from folding dot segments itself, so the server receives the
        // path as written here.
        auto f = Request(Url(port, c.path), "body", "--path-as-is");
        CurlAnswer a = StepUntil(f);
        EXPECT_EQ(StatusLine(a.head).substr(0, 12), c.status) << a.head;
        if (c.body) EXPECT_EQ(a.body, c.body);
        // Checked for every case, so an error page that quoted the file would fail as well.
        EXPECT_EQ(a.body.find(secret), std::string::npos) << a.body;
    }
}

// A folder without an index file is listed only when the script asks.
TEST_F(HttpServerTest, FoldersAreListedOnlyWhenTheScriptAsks) {
    const std::string www = dir.file("www");
    ASSERT_EQ(mkdir(www.c_str(), 0755), 0);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("www/listed-name.txt"), "x"));
    // The option text is appended after the document root inside the Lua table, hence the leading
    // comma. The empty text covers the default, which must act like 'no'.
    struct Case {
        const char* option;
        bool listed;
    } cases[] = {
        {"", false}, {", enable_directory_listing = 'no'", false}, {", enable_directory_listing = 'yes'", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const int port = StartServer("listening_ports = '127.0.0.1:0', document_root = '" + www + "'" + c.option);
        ASSERT_GT(port, 0);
        auto f = Request(Url(port, "/"), "body");
        CurlAnswer a = StepUntil(f);
        // Name and status are both tied to the expected value: a listing must come with 200, and a
        // refusal must show neither the name nor a 200.
        EXPECT_EQ(a.body.find("listed-name.txt") != std::string::npos, c.listed) << a.body;
        EXPECT_EQ(StatusLine(a.head).substr(0, 12) == "HTTP/1.1 200", c.listed) << a.head;
    }
}

// More half-sent requests than the library's own 50 workers: the endpoint's
// workers and its short time-out leave room, so a whole request made beside
// them is answered well within curl's 12 s.
TEST_F(HttpServerTest, HalfSentRequestsHoldTheWorkersOnlyBriefly) {
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("index.txt"), "answered"));
    const int port = StartServer("listening_ports = '127.0.0.1:0', document_root = '" + dir.path() + "'");
    ASSERT_GT(port, 0);
    std::vector<int> slow;
    for (int i = 0; i < 60; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The blank line that ends the headers is missing, so the server has to wait for more. The
        // size less 1 leaves out the string's closing NUL.
        const char half[] = "GET /index.txt HTTP/1.1\r\nHost: a\r\n";
        ASSERT_EQ(send(fd, half, sizeof half - 1, 0), static_cast<ssize_t>(sizeof half - 1));
        slow.push_back(fd);
    }
    // Gives the server time to accept the 60 connections and hand them to its workers before the
    // whole request arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto f = Request(Url(port, "/index.txt"), "body", "--max-time 12");
    CurlAnswer a = StepUntil(f);
    // The sockets stay open until curl has finished; closing them earlier would free the workers
    // and leave nothing to test.
    for (int fd : slow) close(fd);
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(StatusLine(a.head).substr(0, 12), "HTTP/1.1 200") << a.head;
    EXPECT_EQ(a.body, "answered");
}

TEST_F(HttpServerTest, OptionsTheLibraryRejectsLeaveItStopped) {
    BeginCapture();
    // Run must still return 0: a server that cannot start is reported in the log, not raised as a
    // Lua error.
    ASSERT_EQ(Run("server = KESPHttpServer.new() server:start({listening_ports = '127.0.0.1:0', no_such = 'x'})"), 0);
    const std::string log = EndCapture();
    ASSERT_NE(Server(), nullptr);
    // Serving and being active are separate states: the library refused the options, yet the
    // action counts as started.
    EXPECT_FALSE(Server()->IsServing());
    EXPECT_NE(log.find("start: the server did not start"), std::string::npos) << log;
    // The action still started.
    EXPECT_TRUE(Bool("return server:isActive()"));
}

// A port another server holds: the second stays stopped and says so (a
// game would otherwise believe it serves).
TEST_F(HttpServerTest, APortInUseLeavesTheSecondServerStoppedWithAnError) {
    const int port = StartServer();
    BeginCapture();
    // The second server gets a global of its own, so Server() still means the first, which must go
    // on serving. TearDown stops just "server", so this one is stopped below.
    ASSERT_EQ(
        Run(("second = KESPHttpServer.new() second:start({listening_ports = '127.0.0.1:" + std::to_string(port) + "'})")
                .c_str()),
        0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("start: the server did not start"), std::string::npos) << log;
    EXPECT_TRUE(Server()->IsServing());
    Run("second:stop()");
}

TEST_F(HttpServerTest, StopWhileRequestsWaitAnswersNoneFromScriptAndReturns) {
    const int port = StartServer();
    ASSERT_EQ(Run("calls = 0\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function()\n"
                  "  calls = calls + 1 return 200, 'text/plain', 'script'\n"
                  "end)\n"),
              0);
    std::vector<std::future<CurlAnswer>> waiting;
    for (int i = 0; i < 4; ++i) waiting.push_back(Request(Url(port, "/w"), "b" + std::to_string(i)));
    // All four are held before the stop, and no step has run, so the listener has had no chance to
    // answer.
    ASSERT_TRUE(WaitQueued(4));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run("server:stop()"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // no hang
    EXPECT_FALSE(Server()->IsServing());
    // No step follows the stop, so these calls return because the connections ended or curl's time
    // limit passed. The script's text must be in none of them.
    for (auto& w : waiting) EXPECT_EQ(w.get().body.find("script"), std::string::npos);
    EXPECT_EQ(Number("return calls"), 0);
}

TEST_F(HttpServerTest, AListenerThatStopsItsServerWhileAnsweringDoesNotHang) {
    const int port = StartServer();
    // The listener stops the server from inside the step that is calling it, then still returns an
    // answer. That answer comes after the stop, so 'late' must not reach either client.
    ASSERT_EQ(Run("calls = 0\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self)\n"
                  "  calls = calls + 1 self:stop() return 200, 'text/plain', 'late'\n"
                  "end)\n"),
              0);
    auto a = Request(Url(port, "/a"), "b1");
    auto b = Request(Url(port, "/b"), "b2");
    ASSERT_TRUE(WaitQueued(2));
    const auto start = std::chrono::steady_clock::now();
    Step();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // no hang
    // Two requests were waiting but one call is expected: after the stop, the other is not handed
    // to the listener.
    EXPECT_EQ(Number("return calls"), 1);
    EXPECT_FALSE(Server()->IsServing());
    EXPECT_EQ(a.get().body.find("late"), std::string::npos);
    EXPECT_EQ(b.get().body.find("late"), std::string::npos);
}

// Stops while curl requests keep arriving, a bounded number of rounds: every
// stop returns promptly, whatever the requests were doing.
TEST_F(HttpServerTest, StoppingUnderConcurrentRequestsNeverDeadlocks) {
    // One object is started and stopped in every round, with the listener set once before the
    // first start, so it has to outlast the stops.
    ASSERT_EQ(Run("server = KESPHttpServer.new()\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, m, uri)\n"
                  "  return 200, 'text/plain', uri\n"
                  "end)\n"),
              0);
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Run("server:start({listening_ports = '127.0.0.1:0', num_threads = '8'})"), 0);
        const int port = Server()->GetPort();
        ASSERT_GT(port, 0);
        // Shared by the clients and the test thread, hence atomic; it ends their loops early once
        // the stop has been measured.
        std::atomic<bool> go{true};
        std::vector<std::thread> clients;
        for (int c = 0; c < 6; ++c) {
            // The client number is captured by value because the loop changes it, and everything
            // else by reference, so the threads must be joined before the round's variables go
            // away. Each client has its own body file. The answers are ignored, since a request
            // may meet a stopped server.
            clients.emplace_back([&, c] {
                for (int i = 0; i < 50 && go; ++i)
                    CurlGet(Url(port, "/r" + std::to_string(c)), dir.file("s" + std::to_string(c)), "--max-time 3");
            });
        }
        // Steps answer requests while new ones keep arriving; the stop lands
        // among them, after a different number of steps each round.
        for (int s = 0; s < 20 + round * 3; ++s) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto start = std::chrono::steady_clock::now();
        // The stop comes before the flag is cleared, so clients may still be sending while it
        // runs.
        ASSERT_EQ(Run("server:stop()"), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // no hang
        go = false;
        for (auto& t : clients) t.join();
    }
}

}  // namespace
