// The threads of the HTTP area under ThreadSanitizer: transfers on the URL
// manager's worker completed and removed from the update thread, and the
// endpoint's server threads handing requests to the action's update and
// being released by stops.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <civetweb.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../HttpTestSupport.h"
#include "rudo-http/KESPHttpServer.h"
#include "rudo-http/RUDOHttpTask.h"
#include "rudo-http/RUDOUrlMgrCurl.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

// The library's server threads write their response dates with gmtime, whose
// result lives in one buffer of the C library shared by every thread: a race
// inside the library (at worst a wrong Date header), not in the engine's
// hand-off, which is what these tests watch. Only stacks through gmtime are
// let pass.
extern "C" const char* __tsan_default_suppressions() { return "race:gmtime\n"; }

namespace {

class HttpRaces : public RudoLuaTest {};

TEST_F(HttpRaces, TransfersCompletedAndRemovedWhileTheWorkerRuns) {
    curl_global_init(CURL_GLOBAL_ALL);
    httptest::FixtureServer server;
    ASSERT_TRUE(server.Start());
    RUDOUrlMgrCurl* manager = RUDOUrlMgrCurl::Affirm();
    RUDORegisterLuaClasses<RUDOHttpTaskCurl>();
    const std::string code = "BASE = '" + server.Url("") + "' done = 0\n"
                             "tasks = {}\n"
                             "for i = 1, 6 do\n"
                             "  local t = RUDOHttpTaskCurl.new() tasks[i] = t\n"
                             "  t:setCallback(function() done = done + 1 end)\n"
                             "  t:httpGet(BASE .. (i % 2 == 0 and '/len-lower' or '/slow'))\n"
                             "end\n";
    ASSERT_EQ(Run(code.c_str()), 0);
    for (int i = 0; i < 40; ++i) {
        manager->Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The slow ones are taken out while the worker drives them.
    for (int i = 1; i <= 6; i += 2) {
        lua_getglobal(L, "tasks");
        lua_rawgeti(L, -1, i);
        RUDOLuaState state(L);
        if (auto* task = state.GetLuaObject<RUDOHttpTaskCurl>(-1, false)) task->Reset();
        lua_pop(L, 2);
    }
    for (int i = 0; i < 400 && Number("return done") < 3; ++i) {
        manager->Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Number("return done"), 3);
    manager->Process();
    EXPECT_FALSE(manager->HasWorker());
}

TEST_F(HttpRaces, RequestsHandedOffAnsweredAndReleasedByStops) {
    mg_init_library(0);
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim* sim = RUDOSim::Affirm();
    RUDORegisterLuaClasses<RUDOAction, KESPHttpServer>();
    ASSERT_EQ(Run("server = KESPHttpServer.new()\n"
                  "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function() return 200, 'text/plain', 'x' end)\n"),
              0);
    lua_getglobal(L, "server");
    RUDOLuaState state(L);
    auto* server = state.GetLuaObject<KESPHttpServer>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(server, nullptr);
    for (int round = 0; round < 4; ++round) {
        ASSERT_EQ(Run("server:start({listening_ports = '127.0.0.1:0', num_threads = '4'})"), 0);
        const int port = server->GetPort();
        std::atomic<bool> go{true};
        std::vector<std::thread> clients;
        for (int c = 0; c < 3; ++c) {
            clients.emplace_back([&, c] {
                for (int i = 0; i < 20 && go; ++i) {
                    jbtest::RunCommand("curl -s -o /dev/null --max-time 3 http://127.0.0.1:" + std::to_string(port) +
                                       "/r" + std::to_string(c));
                }
            });
        }
        for (int s = 0; s < 30 + round * 10; ++s) {
            sim->StepSimulation(1.0 / 60.0, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(Run("server:stop()"), 0);
        go = false;
        for (auto& t : clients) t.join();
    }
}

}  // namespace
