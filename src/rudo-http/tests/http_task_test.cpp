// The HTTP client task and the URL manager, driven from script against the
// Python fixture server (http_fixture.py) and an OpenSSL test server.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "HttpTestSupport.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-http/RUDOHttpTask.h"
#include "rudo-http/RUDOUrlMgrCurl.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"

namespace {

// Runs HTTP tasks from Lua scripts against local servers and checks what the script, the URL
// manager and the log show afterwards. One fixture server serves the whole suite, while SetUp
// fetches the manager, registers the Lua classes and defines BASE and get() anew for each test. A
// synchronous request has ended when its script returns, so its result is read at once. An
// asynchronous one moves on only while the test steps the manager, which PumpUntil and PumpFor do.
// The context test near the end builds and destroys its own context instead of using this fixture.
class HttpTaskTest : public RudoLuaTest {
protected:
    static void SetUpTestSuite() {
        // libcurl's global state has to exist before the first handle is made, so it is set up
        // once here, ahead of the server and every test.
        curl_global_init(CURL_GLOBAL_ALL);
        server = new httptest::FixtureServer;
        // A failed start leaves the pointer null rather than half usable; SetUp then fails each
        // test with a message.
        if (!server->Start()) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        // The base class goes first: the Run calls below need the Lua state it prepares.
        RudoLuaTest::SetUp();
        // A fatal failure here returns from SetUp and makes googletest skip the test body, so the
        // null server is not dereferenced by Port() below.
        ASSERT_NE(server, nullptr) << "the fixture server did not start";
        manager = RUDOUrlMgrCurl::Affirm();
        RUDORegisterLuaClasses<RUDOHttpTaskCurl, RUDODataBuffer, RUDOMemStream>();
        const std::string base = "BASE = 'http://127.0.0.1:" + std::to_string(server->Port()) + "'\n";
        ASSERT_EQ(Run(base.c_str()), 0);
        // get() calls setup on the new task before the request, so that options such as
        // setFollowRedirects hold for this very transfer. With the trailing arguments nil, false,
        // true the call returns only after the transfer has ended; without them httpGet is
        // asynchronous.
        ASSERT_EQ(Run("function get(path, setup)\n"
                      "  local t = RUDOHttpTaskCurl.new()\n"
                      "  if setup then setup(t) end\n"
                      "  t:httpGet(BASE .. path, nil, false, true)\n"
                      "  return t\n"
                      "end\n"),
                  0);
    }

    // Steps the URL manager until the Lua condition holds or the time is up
    // (the limit only a hang reaches).
    bool PumpUntil(const char* condition, int timeoutMs = 600000, bool collect = false) {
        // The condition is put behind "return", so it has to be a Lua expression: "#order == 2"
        // becomes "return #order == 2".
        const std::string code = std::string("return ") + condition;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            manager->Process();
            // A full collection between the step and the check frees whatever only garbage still
            // refers to. A task without a script reference survives it only if its transfer holds
            // on to it.
            if (collect) lua_gc(L, LUA_GCCOLLECT, 0);
            if (Bool(code.c_str())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The condition is not looked at again after the limit, so false means that no check made
        // within the time succeeded.
        return false;
    }
    // Steps for a fixed time whatever happens: either to let a transfer get under way, or to give
    // a callback that must not come the time to show itself.
    void PumpFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            manager->Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Static because googletest makes a new fixture object for each test, while the server process
    // outlives them all.
    static httptest::FixtureServer* server;
    RUDOUrlMgrCurl* manager = nullptr;
};

httptest::FixtureServer* HttpTaskTest::server = nullptr;

TEST_F(HttpTaskTest, BothSpellingsOfTheLengthHeaderGiveTheSameBody) {
    // Capitals: collected in memory; lower case (with or without a space):
    // written into the pre-sized body; no length: collected in memory.
    for (const char* path : {"/len-caps", "/len-lower", "/len-lower-nospace", "/no-length"}) {
        SCOPED_TRACE(path);
        // t is a Lua global, replaced on each round, so every path is tried on a fresh task.
        const std::string code = std::string("t = get('") + path + "')";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(Number("return t:getResponseCode()"), 200);
        EXPECT_EQ(Number("return t:getSize()"), 5);
        EXPECT_EQ(String("return t:getString()"), "hello");
        EXPECT_FALSE(Bool("return t:isBusy()"));
    }
    // Header names are kept as the server spelled them: this path sends "Content-Length", so the
    // lower-case name finds nothing.
    ASSERT_EQ(Run("t = get('/len-caps')"), 0);
    EXPECT_EQ(String("return t:getResponseHeader('Content-Length')"), "5");
    EXPECT_TRUE(Bool("return t:getResponseHeader('content-length') == nil"));
}

TEST_F(HttpTaskTest, RepeatedHeaderNamesAreJoinedAndLookupIsExact) {
    ASSERT_EQ(Run("t = get('/joined')"), 0);
    // The two values are joined by a bare comma without a space. Below, a header that came without
    // a value gives an empty string, while one that never came gives nil, and scripts can tell the
    // two apart.
    EXPECT_EQ(String("return t:getResponseHeader('X-Twice')"), "first,second");
    EXPECT_TRUE(Bool("return t:getResponseHeader('x-twice') == nil"));
    EXPECT_EQ(String("return t:getResponseHeader('X-Empty')"), "");
    EXPECT_TRUE(Bool("return t:getResponseHeader('X-Absent') == nil"));
}

TEST_F(HttpTaskTest, TheBodyIsWhatArrivedNotWhatWasAnnounced) {
    // HEAD: the length of a GET's body is announced, nothing is sent.
    ASSERT_EQ(Run("t = get('/head', function(t) end)\n"
                  "t:setVerb(RUDOHttpTaskCurl.HTTP_HEAD) t:performSync()"),
              0);
    // The task did a GET of this path first and was then performed again as HEAD with the URL it
    // kept. Size 0 therefore also shows that the body of the GET is gone.
    EXPECT_EQ(Number("return t:getResponseCode()"), 200);
    // 11 is the length of "eleven char", the body a GET of this path delivers.
    EXPECT_EQ(String("return t:getResponseHeader('content-length')"), "11");
    EXPECT_EQ(Number("return t:getSize()"), 0);
    EXPECT_TRUE(Bool("return t:getString() == nil"));
    // The same path with GET: the body.
    ASSERT_EQ(Run("t = get('/head')"), 0);
    EXPECT_EQ(String("return t:getString()"), "eleven char");

    // Announces 1000 bytes, sends 5 and closes.
    ASSERT_EQ(Run("t = get('/lying-length')"), 0);
    // The early close does not throw away what had come: the string has the 5 bytes received and
    // is not padded to the 1000 announced.
    EXPECT_EQ(String("return t:getString()"), "short");

    // A followed redirect whose own length is announced in lower case: the
    // final answer (no length) arrives whole.
    ASSERT_EQ(Run("t = get('/redirect', function(t) t:setFollowRedirects(true) end)"), 0);
    // The code is that of the final answer, not the one of the redirect.
    EXPECT_EQ(Number("return t:getResponseCode()"), 200);
    EXPECT_EQ(String("return t:getString()"), "hello");
}

TEST_F(HttpTaskTest, PostFromAStringAndFromADataBuffer) {
    ASSERT_TRUE(jbtest::PythonHas("json"));
    // The doubled backslashes leave the escapes to Lua. A real zero byte in this C string would
    // end the script early. Lua's escapes are decimal, so '\255' is the byte ff.
    ASSERT_EQ(Run("t = RUDOHttpTaskCurl.new()\n"
                  "t:httpPost(BASE .. '/echo', 'a\\0b', nil, false, true)\n"
                  "s1 = t:getString()\n"
                  "b = RUDODataBuffer.new() b:setString('\\1\\2\\0\\255')\n"
                  "t2 = RUDOHttpTaskCurl.new()\n"
                  "t2:httpPost(BASE .. '/echo', b, nil, false, true)\n"
                  "s2 = t2:getString()\n"),
              0);
    // The echo is read by Python's json, not by us.
    std::string out;
    // The echo carries the body as hex text, so bodies with zero bytes can still be passed as
    // command-line arguments.
    ASSERT_EQ(jbtest::RunPythonCode("import json,sys\n"
                                    "for a in sys.argv[1:]:\n"
                                    "  d=json.loads(a); print(d['method'], d['body'])\n",
                                    {String("return s1"), String("return s2")}, &out),
              0);
    // 'a', zero, 'b' is 61 00 62, and the buffer's 1, 2, 0, 255 is 01 02 00 ff: neither body was
    // cut at its zero byte.
    EXPECT_EQ(out, "POST 610062\nPOST 010200ff\n");
}

// Lua would readily turn 42 into "42", but httpPost does not take it as a body. The call raises no
// error either; the script learns of it through the callback, whose code 0 means that no response
// came.
TEST_F(HttpTaskTest, APostWithANumberBodyPerformsWithoutSettingTheRequest) {
    ASSERT_EQ(Run("codes = {}\n"
                  "t = RUDOHttpTaskCurl.new()\n"
                  "t:setCallback(function(task, code) codes[#codes + 1] = code end)\n"
                  "t:httpPost(BASE .. '/echo', 42, nil, false, true)\n"),
              0);
    // No URL was set: the transfer fails and the completion still runs.
    EXPECT_EQ(Number("return #codes"), 1);
    EXPECT_EQ(Number("return codes[1]"), 0);
}

TEST_F(HttpTaskTest, RequestHeadersAndVerbsOnAReusedTask) {
    // Headers belong to the task and not to one request: they are set once here and expected in
    // all three. setBody and setVerb change the last request without touching the URL, which is
    // still that of the GET.
    ASSERT_EQ(Run("t = RUDOHttpTaskCurl.new()\n"
                  "t:setHeader('X-A', '1') t:setHeader('X-E', '') t:setHeader('X-A', '2')\n"
                  "t:httpPost(BASE .. '/echo', 'body', nil, false, true)\n"
                  "s1 = t:getString()\n"
                  "t:httpGet(BASE .. '/echo', nil, false, true)\n"
                  "s2 = t:getString()\n"
                  "t:setVerb(RUDOHttpTaskCurl.HTTP_PUT) t:setBody('put') t:setVerb(7) t:performSync()\n"
                  "s3 = t:getString()\n"),
              0);
    std::string out;
    // Only names starting with X- are printed, which leaves out headers libcurl adds by itself.
    // The bodies are hex: 626f6479 is "body", 707574 is "put". The GET line has two spaces in a
    // row because the body between them is empty.
    ASSERT_EQ(jbtest::RunPythonCode("import json,sys\n"
                                    "for a in sys.argv[1:]:\n"
                                    "  d=json.loads(a)\n"
                                    "  h=[k+'='+v for k,v in d['headers'] if k.startswith('X-')]\n"
                                    "  print(d['method'], d['body'], ' '.join(h))\n",
                                    {String("return s1"), String("return s2"), String("return s3")}, &out),
              0);
    // Each header once per request (the latest value), an empty one sent as
    // its bare name; a GET after a POST sends no body; verb 7 keeps the
    // method text of the last valid verb.
    EXPECT_EQ(out,
              "POST 626f6479 X-A=2 X-E=\n"
              "GET  X-A=2 X-E=\n"
              "PUT 707574 X-A=2 X-E=\n");
}

TEST_F(HttpTaskTest, CookiesAreWrittenBySetCookieSrcAndReadBySetCookieDst) {
    // The names go the other way round from what they suggest: the "source"
    // is the jar written when the handle is cleaned up, the "destination"
    // the file read at the start of a transfer.
    const std::string jar = dir.file("cookies.txt");
    // The local task is unreachable after "end", so collecting it cleans up its handle, and that
    // writes the jar. Without the collection the file might not exist yet when it is read below.
    const std::string code = "JAR = '" + jar + "'\n"
                             "do local t = get('/set-cookie', function(t) t:setCookieSrc(JAR) end) end\n"
                             "collectgarbage() collectgarbage()\n";
    ASSERT_EQ(Run(code.c_str()), 0);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(jar);
    const std::string text(bytes.begin(), bytes.end());
    // The cookie file separates its fields by tabs, the value coming right after the name.
    EXPECT_NE(text.find("flavour\toat"), std::string::npos) << text;
    ASSERT_EQ(Run("t = get('/echo', function(t) t:setCookieDst(JAR) end) echo = t:getString()"), 0);
    std::string out;
    // The second task is a new one with its own handle, so the cookie it sends can only have come
    // from the file. Without the header Python would print None.
    ASSERT_EQ(jbtest::RunPythonCode("import json,sys\n"
                                    "d=json.loads(sys.argv[1]); print(dict(d['headers']).get('Cookie'))\n",
                                    {String("return echo")}, &out),
              0);
    EXPECT_EQ(out, "flavour=oat\n");
}

TEST_F(HttpTaskTest, AnEmptySecondResponseShowsNoEarlierBody) {
    // Both requests use the same task, so a body left over from the first would show up as "hello"
    // with size 5.
    ASSERT_EQ(Run("t = get('/len-caps')\n"
                  "t:httpGet(BASE .. '/empty', nil, false, true)\n"),
              0);
    EXPECT_EQ(Number("return t:getResponseCode()"), 200);
    EXPECT_EQ(Number("return t:getSize()"), 0);
    EXPECT_TRUE(Bool("return t:getString() == nil"));
}

TEST_F(HttpTaskTest, FailOnErrorDeliversNoBodyAndCanBeTurnedOff) {
    // No option is set here, so a new task has fail-on-error switched on: the status code is still
    // reported, but the body "oops" is not.
    ASSERT_EQ(Run("t = get('/status?404')"), 0);
    EXPECT_EQ(Number("return t:getResponseCode()"), 404);
    EXPECT_EQ(Number("return t:getSize()"), 0);
    ASSERT_EQ(Run("t = get('/status?404', function(t) t:setFailOnError(false) end)"), 0);
    EXPECT_EQ(Number("return t:getResponseCode()"), 404);
    EXPECT_EQ(String("return t:getString()"), "oops");
}

TEST_F(HttpTaskTest, AShortTimeOutAndACancelEndTheTransfer) {
    ASSERT_EQ(Run("done = {}\n"
                  "slow = RUDOHttpTaskCurl.new() slow:setTimeout(1)\n"
                  "slow:setCallback(function(task, code) done.timeout = code end)\n"
                  "slow:httpGet(BASE .. '/slow')\n"
                  "cancelled = RUDOHttpTaskCurl.new()\n"
                  "cancelled:setCallback(function(task, code) done.cancel = code end)\n"
                  "cancelled:httpGet(BASE .. '/slow')\n"),
              0);
    // A task is busy as soon as httpGet returns, before the manager has been stepped at all.
    EXPECT_TRUE(Bool("return slow:isBusy() and cancelled:isBusy()"));
    PumpFor(300);
    ASSERT_EQ(Run("cancelled:cancel()"), 0);
    const auto start = std::chrono::steady_clock::now();
    // A cancelled transfer still runs its completion, and the manager has to be stepped for it.
    // Reset differs: it drops the transfer without a callback.
    EXPECT_TRUE(PumpUntil("done.cancel ~= nil"));
    EXPECT_TRUE(PumpUntil("done.timeout ~= nil"));
    // Well before the slow answer's own end, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    // The slow answer never ends by itself (20 s): only the time-out ended it.
    EXPECT_LT(Number("return slow:getSize()"), 20);
    // A cancelled task can be performed again.
    ASSERT_EQ(Run("cancelled:httpGet(BASE .. '/len-caps', nil, false, true)"), 0);
    EXPECT_EQ(String("return cancelled:getString()"), "hello");
}

TEST_F(HttpTaskTest, TwoAsyncTasksShareOneWorkerThatEndsWhenNothingIsPending) {
    ASSERT_EQ(Run("order = {}\n"
                  "a = RUDOHttpTaskCurl.new() a:setCallback(function(t, c) order[#order + 1] = 'a' .. c end)\n"
                  "b = RUDOHttpTaskCurl.new() b:setCallback(function(t, c) order[#order + 1] = 'b' .. c end)\n"
                  "a:httpGet(BASE .. '/len-lower') b:httpGet(BASE .. '/joined')\n"),
              0);
    // Both transfers count as pending before the first step, since httpGet itself hands them over.
    EXPECT_EQ(manager->GetPendingCount(), 2u);
    EXPECT_TRUE(manager->HasWorker());
    ASSERT_TRUE(PumpUntil("#order == 2"));
    const std::string order = String("return table.concat(order, ' ')");
    // The server may finish either one first, so both orders are right. Each entry is the task's
    // letter followed by its response code.
    EXPECT_TRUE(order == "a200 b200" || order == "b200 a200") << order;
    // "hello" from a and "k" from b: the two bodies did not mix although one worker drove both.
    EXPECT_EQ(String("return a:getString() .. b:getString()"), "hellook");
    EXPECT_EQ(manager->GetPendingCount(), 0u);
    // The step after the last collection joins the worker.
    manager->Process();
    EXPECT_FALSE(manager->HasWorker());
}

TEST_F(HttpTaskTest, ResetWhilePendingRemovesTheTransferAndCallsNoCallback) {
    ASSERT_EQ(Run("calls = 0\n"
                  "t = RUDOHttpTaskCurl.new() t:setCallback(function() calls = calls + 1 end)\n"
                  "t:httpGet(BASE .. '/slow')\n"),
              0);
    PumpFor(100);
    lua_getglobal(L, "t");
    RUDOLuaState state(L);
    // The script side is bypassed to call Reset on the C++ object. The pointer stays good after
    // the pop because the Lua global t still refers to the task.
    auto* task = state.GetLuaObject<RUDOHttpTaskCurl>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(task, nullptr);
    // Without a transfer in flight the checks after Reset would pass without proving anything.
    ASSERT_TRUE(task->IsInFlight());
    task->Reset();
    // No step lies between Reset and these checks: the transfer is removed and the worker ended by
    // the time Reset returns.
    EXPECT_EQ(manager->GetPendingCount(), 0u);
    EXPECT_FALSE(manager->HasWorker());
    PumpFor(300);
    EXPECT_EQ(Number("return calls"), 0);
    EXPECT_FALSE(Bool("return t:isBusy()"));
    // The fresh handle works.
    ASSERT_EQ(Run("t:httpGet(BASE .. '/len-caps', nil, false, true)"), 0);
    // Exactly one call: the callback set before Reset is still in place, and the removed transfer
    // added none.
    EXPECT_EQ(Number("return calls"), 1);
}

TEST_F(HttpTaskTest, APerformOnATaskWhoseTransferRunsIsRefused) {
    ASSERT_EQ(Run("calls = 0\n"
                  "t = RUDOHttpTaskCurl.new() t:setCallback(function() calls = calls + 1 end)\n"
                  "t:httpGet(BASE .. '/slow')\n"
                  "t:httpGet(BASE .. '/len-caps', nil, false, true)\n"
                  "t:setUrl(BASE .. '/len-caps') t:performAsync()\n"),
              0);
    // Neither refused perform raises a Lua error or runs the callback; the transfer already
    // running is left as it was.
    EXPECT_EQ(Number("return calls"), 0);
    EXPECT_EQ(manager->GetPendingCount(), 1u);
    ASSERT_EQ(Run("t:cancel()"), 0);
    ASSERT_TRUE(PumpUntil("calls == 1"));
    // The one transfer that ran was the slow one.
    EXPECT_NE(String("return t:getString() or ''"), "hello");
}

TEST_F(HttpTaskTest, ACompletionThatPerformsAgainKeepsTheTaskAlive) {
    // The script keeps no reference of its own: only the transfer does.
    ASSERT_EQ(Run("codes = {}\n"
                  "do\n"
                  "  local t = RUDOHttpTaskCurl.new()\n"
                  "  t:setCallback(function(task, code)\n"
                  "    codes[#codes + 1] = code\n"
                  "    if #codes == 1 then task:httpGet(BASE .. '/len-lower') end\n"
                  "  end)\n"
                  "  t:httpGet(BASE .. '/len-caps')\n"
                  "end\n"),
              0);
    // The second request is made inside the first one's completion, so the task must already count
    // as finished there, or it would be refused like those in the test above. The collection after
    // each step would free the task if the new transfer did not hold it.
    EXPECT_TRUE(PumpUntil("#codes == 2", 600000, true));
    EXPECT_EQ(String("return table.concat(codes, ' ')"), "200 200");
}

TEST_F(HttpTaskTest, AnUnreferencedTaskLivesUntilItsTransferCompletes) {
    ASSERT_EQ(Run("got = nil\n"
                  "do\n"
                  "  local t = RUDOHttpTaskCurl.new()\n"
                  "  t:setCallback(function(task, code) got = task:getString() end)\n"
                  "  t:httpGet(BASE .. '/len-lower')\n"
                  "end\n"),
              0);
    // The body must still be readable inside the callback, the last place where this script can
    // reach the task.
    EXPECT_TRUE(PumpUntil("got ~= nil", 600000, true));
    EXPECT_EQ(String("return got"), "hello");
}

TEST_F(HttpTaskTest, ParseXmlBuildsTheTableTree) {
    ASSERT_EQ(Run("t = get('/xml') x = t:parseXml()"), 0);
    EXPECT_EQ(String("return x.type"), "a");
    EXPECT_EQ(String("return x.attributes.x"), "1");
    // Children are grouped by element name, each group an array in itself: two b elements and one
    // c. The second b has no text, so its value is nil and not an empty string.
    EXPECT_EQ(Number("return #x.children.b"), 2);
    EXPECT_EQ(Number("return #x.children.c"), 1);
    EXPECT_EQ(String("return x.children.b[1].value"), "t");
    EXPECT_TRUE(Bool("return x.value == nil and x.children.b[2].value == nil"));
    ASSERT_EQ(Run("e = get('/empty')"), 0);
    // select('#') counts the returned values: an empty body gives none at all, whereas a returned
    // nil would count as 1.
    EXPECT_EQ(Number("return select('#', e:parseXml())"), 0);
}

TEST_F(HttpTaskTest, AStreamGivenByTheScriptReceivesEveryBody) {
    for (const char* path : {"/len-caps", "/len-lower"}) {
        SCOPED_TRACE(path);
        const std::string code = std::string("m = RUDOMemStream.new() m:open()\n"
                                             "t = get('") +
                                 path + "', function(t) t:setStream(m) end)\n";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(String("m:seek(0) return m:getString()"), "hello");
        // The body went to the script's stream instead of the task's own storage, so the task
        // reports no size.
        EXPECT_EQ(Number("return t:getSize()"), 0);
    }
}

TEST_F(HttpTaskTest, ProgressStaysZeroWhileNoLengthIsAnnounced) {
    ASSERT_EQ(Run("t = get('/no-length')"), 0);
    // Progress needs an announced total to divide by, so it is 0 here even though the transfer is
    // complete. With 5 of 5 bytes it is 1.
    EXPECT_EQ(Number("return t:getProgress()"), 0);
    ASSERT_EQ(Run("t = get('/len-caps')"), 0);
    EXPECT_EQ(Number("return t:getProgress()"), 1);
}

TEST_F(HttpTaskTest, TlsIsVerifiedUntilTheScriptTurnsItOff) {
    httptest::TlsServer tls;
    ASSERT_TRUE(tls.Start(dir.path())) << "openssl s_server did not start";
    const std::string setup = "URL = '" + tls.Url() + "' LOCAL = '" + tls.Url("localhost") + "' CA = '" +
                              tls.CertFile() + "'\n";
    ASSERT_EQ(Run(setup.c_str()), 0);
    // options is Lua code run on the new task, and url is the name of a Lua global, not an
    // address. Code 0 stands for a connection refused before any response came.
    struct Case {
        const char* what;
        const char* options;
        const char* url;
        int code;
    } cases[] = {
        {"a fresh task verifies", "", "URL", 0},
        {"setSSLOptions() keeps verifying", "t:setSSLOptions()", "URL", 0},
        {"verification turned off", "t:setSSLOptions(false, false)", "URL", 200},
        {"the certificate as CA", "t:setSSLOptions(true, true, CA)", "LOCAL", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes its own task, so switching verification off in one cannot leak into the
        // next. The last case becomes: t:setSSLOptions(true, true, CA), then t:httpGet(LOCAL, nil,
        // false, true).
        const std::string code = std::string("t = RUDOHttpTaskCurl.new() ") + c.options + "\nt:httpGet(" + c.url +
                                 ", nil, false, true)";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(Number("return t:getResponseCode()"), c.code);
    }
}

// A port on 127.0.0.1 that nothing listens on: bound, read, closed.
int HttpClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The port in the zeroed address is 0, which asks the system to pick a free one; getsockname
    // then tells which it was. If either call fails, the port stays 0 and the caller's assertion
    // stops the test.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// A transfer that fails keeps the response code it had and says why: one
// log line with libcurl's text, and the same text from getError. A transfer
// that does not fail leaves getError nil, also on a task that failed before.
TEST_F(HttpTaskTest, AFailedTransferIsLoggedAndItsReasonGivenToTheScript) {
    httptest::TlsServer tls;
    ASSERT_TRUE(tls.Start(dir.path())) << "openssl s_server did not start";
    const int closed = HttpClosedPort();
    ASSERT_GT(closed, 0);
    const std::string setup = "TLS = '" + tls.Url() + "' CLOSED = 'http://127.0.0.1:" + std::to_string(closed) + "/'\n";
    ASSERT_EQ(Run(setup.c_str()), 0);
    struct Case {
        const char* what;
        const char* perform;  // makes `t` and performs it; `done` once it has ended
        int code;
        const char* reason;  // a part of libcurl's text; null: no failure
    } cases[] = {
        {"a refused certificate", "t = RUDOHttpTaskCurl.new() t:httpGet(TLS, nil, false, true) done = true", 0,
         "certificate"},
        {"nothing listening", "t = RUDOHttpTaskCurl.new() t:httpGet(CLOSED, nil, false, true) done = true", 0,
         "connect"},
        {"nothing listening, asynchronous",
         "t = RUDOHttpTaskCurl.new() t:setCallback(function() done = true end) t:httpGet(CLOSED)", 0, "connect"},
        {"an error status with fail-on-error", "t = get('/status?404') done = true", 404, "404"},
        {"a time-out",
         "t = RUDOHttpTaskCurl.new() t:setTimeout(1) t:httpGet(BASE .. '/slow', nil, false, true) "
         "done = true",
         200, "timed out"},  // the answer's head had come
        {"an answer after a failure", "t:httpGet(BASE .. '/len-caps', nil, false, true) done = true", 200, nullptr},
        {"an answer", "t = get('/len-caps') done = true", 200, nullptr},
    };
    // The order of the cases matters: "an answer after a failure" makes no task of its own but
    // reuses t from the time-out, so it has to stay right behind it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing done keeps the value of the case before from ending the wait too early, which
        // matters for the asynchronous case.
        ASSERT_EQ(Run("done = nil"), 0);
        // "after a failure": the task of the time-out before it.
        BeginCapture();
        ASSERT_EQ(Run(c.perform), 0);
        ASSERT_TRUE(PumpUntil("done == true"));
        // The capture ends only after completion, because an asynchronous failure is reported
        // while the manager is stepped.
        const std::string log = EndCapture();
        EXPECT_EQ(Number("return t:getResponseCode()"), c.code);
        if (!c.reason) {
            EXPECT_TRUE(Bool("return t:getError() == nil"));
            EXPECT_EQ(log.find("failed"), std::string::npos) << log;
            continue;
        }
        ASSERT_TRUE(Bool("return type(t:getError()) == 'string'"));
        const std::string error = String("return t:getError()");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The log has to hold the very text getError returned, followed by the code, as in
        // "failed: ... (response code 404)".
        EXPECT_NE(log.find("failed: " + error + " (response code " + std::to_string(c.code) + ")\n"), std::string::npos)
            << log;
        // Counts the log lines by their common beginning; searching on from at + 1 avoids finding
        // the same one again.
        size_t lines = 0;
        for (size_t at = log.find("HTTP task: the transfer of "); at != std::string::npos;
             at = log.find("HTTP task: the transfer of ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
}

// A completion function that must never run: it counts here.
int gLostCompletions = 0;
// Registered in Lua as lost(). The count is a global since a plain Lua C function gets nothing but
// the state; returning 0 tells Lua that there are no results.
int CountLostCompletion(lua_State*) {
    ++gLostCompletions;
    return 0;
}

TEST(HttpTaskContext, DestroyingAContextWithATransferInFlightJoinsTheWorkerAndCallsNothing) {
    curl_global_init(CURL_GLOBAL_ALL);
    httptest::FixtureServer fixture;
    ASSERT_TRUE(fixture.Start());
    jb_vfs_init();
    // Remembered so that the context current before this test can be made current again at the
    // end.
    JBContext* previous = JBContextMgr::GetCurrent();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    runtime->OpenStandardLibs();
    lua_State* L = runtime->GetMainState().GetLuaState();
    RUDOUrlMgrCurl* manager = RUDOUrlMgrCurl::Affirm();
    RUDORegisterLuaClasses<RUDOHttpTaskCurl>();
    lua_register(L, "lost", &CountLostCompletion);
    const std::string code = "t = RUDOHttpTaskCurl.new() t:setCallback(function() lost() end)\n"
                             "t:httpGet('" + fixture.Url("/slow") + "')\n";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
    // Twenty steps with 5 ms pauses give the transfer at least 100 ms to get going, so the close
    // below meets one that is in flight.
    for (int i = 0; i < 20; ++i) {
        manager->Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(manager->HasWorker());
    const auto start = std::chrono::steady_clock::now();
    // The runtime is closed before its context is deleted, with the transfer still pending. A
    // completion arriving later would have no Lua state left to run in.
    runtime->Close();
    JBContextMgr::Delete(context);
    // Well before the slow answer's own end (20 s): the close did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Zero means that the callback was not run as part of the shutdown either.
    EXPECT_EQ(gLostCompletions, 0);
    JBContextMgr::SetCurrent(previous);
}

}  // namespace
