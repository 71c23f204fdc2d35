// Endpoint requests per second: the script-answered endpoint (a Lua listener
// returning a fixed body, the simulation stepped as fast as it goes) beside
// the web server library answering the same bytes from a plain C handler,
// both loaded by one bounded curl run (parallel transfers, a new connection
// per request) in the same process run.
//
//     rudo-http_endpoint_rps [requests] [parallel]    (defaults 4000, 8)
//
// JB_BENCH_SMOKE picks 60 requests.
#include <civetweb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-http/KESPHttpServer.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

namespace {

const char kBody[] = "{\"ok\":true}";

int ReferenceHandler(mg_connection* connection) {
    char head[256];
    int n = std::snprintf(head, sizeof head,
                          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
                          "Access-Control-Allow-Origin:*\r\n\r\n",
                          static_cast<int>(sizeof kBody - 1));
    mg_write(connection, head, static_cast<size_t>(n));
    mg_write(connection, kBody, sizeof kBody - 1);
    return 1;
}

// One bounded curl run of `requests` requests, `parallel` at a time; the
// seconds it took, or a negative value when curl failed.
double LoadWithCurl(int port, int requests, int parallel, const std::string& config) {
    {
        std::ofstream out(config);
        for (int i = 0; i < requests; ++i)
            out << "url = \"http://127.0.0.1:" << port << "/bench\"\noutput = \"/dev/null\"\n";
    }
    const std::string cmd = "curl -s -S --no-progress-meter -f -Z --parallel-max " + std::to_string(parallel) + " --max-time 30 -K " + config;
    const auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int requests = argc > 1 ? std::atoi(argv[1]) : (smoke ? 60 : 4000);
    const int parallel = argc > 2 ? std::atoi(argv[2]) : 8;
    const std::string config = "endpoint_rps_" + std::to_string(getpid()) + ".curl";
    mg_init_library(0);

    // The reference: the library with a plain C handler.
    double referenceSeconds = -1;
    {
        mg_callbacks callbacks;
        std::memset(&callbacks, 0, sizeof callbacks);
        callbacks.begin_request = &ReferenceHandler;
        const char* options[] = {"listening_ports", "127.0.0.1:0", "num_threads", "16", nullptr};
        mg_context* server = mg_start(&callbacks, nullptr, options);
        mg_server_port ports[1];
        if (server && mg_get_server_ports(server, 1, ports) > 0)
            referenceSeconds = LoadWithCurl(ports[0].port, requests, parallel, config);
        if (server) mg_stop(server);
    }

    // The engine: a context with a runtime and the simulation, the listener
    // in Lua, the steps on this thread while curl loads from another.
    double engineSeconds = -1;
    uint64_t steps = 0;
    {
        jb_vfs_init();
        JBLog::InstallContextHook();
        JBContext* context = JBContextMgr::Create();
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
        {
            RUDOScopedLuaState opened;
            runtime->Open(opened);
        }
        runtime->OpenStandardLibs();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOSim* sim = RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOAction, KESPHttpServer>();
        lua_State* L = runtime->GetMainState().GetLuaState();
        const char* script =
            "server = KESPHttpServer.new()\n"
            "server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, method, uri, query, headers)\n"
            "  return 200, 'application/json', '{\"ok\":true}'\n"
            "end)\n"
            "server:start({listening_ports = '127.0.0.1:0', num_threads = '16'})\n";
        if (luaL_dostring(L, script) != 0) {
            std::fprintf(stderr, "script: %s\n", lua_tostring(L, -1));
            return 1;
        }
        lua_getglobal(L, "server");
        RUDOLuaState state(L);
        KESPHttpServer* server = state.GetLuaObject<KESPHttpServer>(-1, false);
        lua_pop(L, 1);
        const int port = server ? server->GetPort() : 0;
        std::atomic<bool> done{false};
        std::thread load([&] {
            if (port) engineSeconds = LoadWithCurl(port, requests, parallel, config);
            done = true;
        });
        while (!done) {
            sim->StepSimulation(1.0 / 60.0, 1);
            ++steps;
            std::this_thread::yield();
        }
        load.join();
        luaL_dostring(L, "server:stop()");
        runtime->Close();
        JBContextMgr::Delete(context);
    }
    std::remove(config.c_str());

    if (engineSeconds <= 0 || referenceSeconds <= 0) {
        std::printf("endpoint_rps: a load run failed (engine %.3f s, reference %.3f s)\n", engineSeconds,
                    referenceSeconds);
        return 1;
    }
    const double engine = requests / engineSeconds;
    const double reference = requests / referenceSeconds;
    std::printf("endpoint requests/s (%d requests, %d parallel, new connection each):\n", requests, parallel);
    std::printf("  engine (Lua listener, stepped)  %10.0f /s\n", engine);
    std::printf("  reference (C handler)           %10.0f /s\n", reference);
    std::printf("  ratio engine/reference          %10.2f\n", engine / reference);
    std::printf("  (the engine's load ran %.0f steps/s)\n", steps / engineSeconds);
    return 0;
}
