// Input records per second from the enqueue operations through the queue and
// the drain into a Lua callback, beside two references measured in the same
// run: SDL's own event queue (SDL_PushEvent + SDL_PollEvent of the same
// number of events, no Lua) and a bare Lua call per event (lua_pcall of the
// same function from C, no queue).
//
//   rudo-input_input_bench [events per update [updates]]   (defaults 64 and 20000)
//   (JB_BENCH_SMOKE set: defaults 64 and 100, a run check only)
//
// Also prints the queue's chunk count before and after the steady-state run:
// equal counts mean steady input allocated no queue memory.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOInputLuaClasses.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::BestPair;

void Row(const char* what, double events, double engine, const char* reference, double ref) {
    printf("%-40s %12.0f events/s   %-28s %12.0f events/s   ratio %.2f\n", what, events / engine, reference,
           events / ref, engine / ref);
}

}  // namespace

int main(int argc, char** argv) {
    const int perUpdate = argc > 1 ? atoi(argv[1]) : 64;
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    const int updates = argc > 2 ? atoi(argv[2]) : smoke ? 100 : 20000;
    const double events = double(perUpdate) * updates;

    jb_vfs_init();
    rudobench::Machine machine;
    lua_State* L = machine.L;
    RUDOInputMgr* input = RUDOInputMgr::Affirm();
    RUDOInputRegisterLuaClasses();
    input->ReserveDevices(1);
    input->SetDevice(0, "device");
    input->ReserveSensors(0, 1);
    input->SetSensor<RUDOButtonSensor>(0, 0, "button");
    const char* setup =
        "count = 0\n"
        "function onButton(down) count = count + 1 end\n"
        "RUDOInputMgr.device.button:setCallback(onButton)";
    if (luaL_dostring(L, setup) != 0) {
        fprintf(stderr, "setup failed: %s\n", lua_tostring(L, -1));
        return 1;
    }

    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 userEvent = SDL_RegisterEvents(1);

    auto engine = [&] {
        for (int u = 0; u < updates; ++u) {
            for (int i = 0; i < perUpdate; ++i) RUDOButtonSensor::EnqueueButtonEvent(0, 0, (i & 1) == 0);
            input->Update(1 / 60.0);
        }
    };
    auto sdl = [&] {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = userEvent;
        for (int u = 0; u < updates; ++u) {
            for (int i = 0; i < perUpdate; ++i) {
                event.user.code = i & 1;
                SDL_PushEvent(&event);
            }
            SDL_Event out;
            while (SDL_PollEvent(&out)) {}
        }
    };
    auto bareLua = [&] {
        for (int u = 0; u < updates; ++u) {
            for (int i = 0; i < perUpdate; ++i) {
                lua_getglobal(L, "onButton");
                lua_pushboolean(L, (i & 1) == 0);
                lua_pcall(L, 1, 0, 0);
            }
        }
    };

    engine();  // the queue gets its chunks
    const uint64_t chunksBefore = input->GetChunkCount();
    double tEngine, tSdl, tEngine2, tLua;
    BestPair(3, engine, sdl, &tEngine, &tSdl);
    BestPair(3, engine, bareLua, &tEngine2, &tLua);
    const uint64_t chunksAfter = input->GetChunkCount();

    printf("%d events per update, %d updates\n", perUpdate, updates);
    Row("enqueue + drain into a Lua callback", events, tEngine, "SDL push + poll (no Lua)", tSdl);
    Row("enqueue + drain into a Lua callback", events, tEngine2, "bare lua_pcall per event", tLua);
    printf("queue chunks: %llu before, %llu after the steady state\n", (unsigned long long)chunksBefore,
           (unsigned long long)chunksAfter);

    SDL_Quit();
    return 0;
}
