// Input events per second through the host: pushed into SDL's queue, pumped
// into input records, drained into the sensors and their Lua callbacks (a
// key and a mouse button callback), beside SDL's own push and poll of the
// same events with nothing done with them, in one run (dummy video driver).
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-host/KESPHostMain.h"
#include "rudo-host/YUTHost.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One batch: half key events, half mouse button events (SDL's queue holds
// at most 65535 events).
void PushBatch(int count) {
    SDL_Event e;
    for (int i = 0; i < count; ++i) {
        SDL_zero(e);
        if (i & 1) {
            e.type = (i & 2) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
        } else {
            e.type = (i & 2) ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.scancode = SDL_SCANCODE_A;
        }
        SDL_PushEvent(&e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    long batches = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
    const int batch = 4096;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    KESPRegisterHostEvents();
    KESPSetWindowThread();
    YUTInitApp();
    YUTNewContext();
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();
    JBGfxDeviceMgr::Get()->SelectDevice("none");
    KESPDeclareHostInputDevices();
    lua_State* L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
    luaL_dostring(L,
                  "n = 0\n"
                  "local d = RUDOInputMgr.device\n"
                  "d.keyboard:setKeyCallback(function(k, down) n = n + 1 end)\n"
                  "d.mouseLeft:setCallback(function(down) n = n + 1 end)\n");

    double host = 0.0, reference = 0.0;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (long b = 0; b < batches; ++b) {
            PushBatch(batch);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {}
        }
        double rate = batches * batch / Seconds(start);
        if (rate > reference) reference = rate;

        start = std::chrono::steady_clock::now();
        for (long b = 0; b < batches; ++b) {
            PushBatch(batch);
            PumpHostEvents();
            RUDOInputMgr::Get()->Update(1.0 / 60.0);
        }
        rate = batches * batch / Seconds(start);
        if (rate > host) host = rate;
    }
    luaL_dostring(L, "return n");
    long seen = static_cast<long>(lua_tonumber(L, -1));
    std::printf("input events per second (best of 3 x %ld x %d events; %ld callbacks ran):\n", batches, batch, seen);
    std::printf("  host: push, pump, drain into Lua callbacks : %12.0f\n", host);
    std::printf("  SDL push and poll only (reference)         : %12.0f\n", reference);
    std::printf("  ratio host / reference                     : %12.3f\n", host / reference);
    YUTFreeContext(YUTCurrentContext());
    return 0;
}
