// The per-frame cost of an idle two-thread loop: update step (no scene),
// hand-off with the event pump and the render-state capture, and a frame
// with no graphics device, on the program's own threads and hooks run
// flat out (no pacing sleeps: the loop's clock is made to jump a whole
// step per read). Beside it, the reference: the bare hand-off the loop is
// built on, a mutex and two SDL semaphores passed between two SDL threads
// with an SDL_PollEvent per frame, measured in the same run.
#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-host/KESPHostLoop.h"
#include "kesp-host/KESPHostMain.h"
#include "rudo-host/YUTHost.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class Sync : public KESPHandOffSync {
public:
    void Lock() override { SDL_LockMutex(mutex); }
    void Unlock() override { SDL_UnlockMutex(mutex); }
    void PostFrameReady() override { SDL_SemPost(frameReady); }
    void WaitFrameReady() override { SDL_SemWait(frameReady); }
    void PostHandOffDone() override { SDL_SemPost(handOffDone); }
    SDL_mutex* mutex = SDL_CreateMutex();
    SDL_sem* frameReady = SDL_CreateSemaphore(0);
    SDL_sem* handOffDone = SDL_CreateSemaphore(0);
};

long gFrames = 0;
std::atomic<long> gSteps{0};
std::atomic<long> gClockReads{0};
KESPHostLoop* gLoop = nullptr;
Sync* gSync = nullptr;

int UpdateMain(void*) {
    gLoop->StartUpdate();
    for (;;) {
        KESPHostLoop::UpdateNext next = gLoop->UpdatePass();
        if (next == KESPHostLoop::UPDATE_STOPPED) return 0;
        if (next == KESPHostLoop::UPDATE_HAND_OFF) {
            SDL_SemWaitTimeout(gSync->handOffDone, kKESPHandOffWaitMs);
            gLoop->EndHandOff();
        }
    }
}

double HostFramesPerSecond() {
    KESPHostLoopHooks hooks;
    // Every read is a whole step later: neither thread ever sleeps.
    hooks.nowMs = [] { return static_cast<double>(++gClockReads) * kKESPUpdateStepMs; };
    hooks.isSimRunning = [] { return gSteps.load() < gFrames; };
    hooks.updateModules = [] {
        YUTModulesUpdate();
        KESPModulesUpdate();
        ++gSteps;
    };
    hooks.pumpEvents = PumpHostEvents;
    hooks.syncRenderState = YUTSyncRenderState;
    hooks.isRenderSkipped = YUTIsRenderSkipped;
    hooks.frameRate = [] { return 60.0; };
    hooks.prepareFrame = [] {};
    hooks.render = YUTRender;
    hooks.present = [] {};
    Sync sync;
    KESPHostLoop loop(hooks, sync);
    gLoop = &loop;
    gSync = &sync;
    auto start = std::chrono::steady_clock::now();
    SDL_Thread* update = SDL_CreateThread(UpdateMain, "Update Thread", nullptr);
    loop.StartRender();
    while (loop.RenderPass() != KESPHostLoop::RENDER_STOPPED) {}
    SDL_WaitThread(update, nullptr);
    double seconds = Seconds(start);
    return loop.GetHandOffCount() / seconds;
}

// The bare hand-off.
std::atomic<bool> gBareRunning{true};
int BareUpdate(void*) {
    for (long i = 0; i < gFrames; ++i) {
        SDL_LockMutex(gSync->mutex);
        SDL_UnlockMutex(gSync->mutex);
        SDL_SemPost(gSync->frameReady);
        SDL_SemWaitTimeout(gSync->handOffDone, kKESPHandOffWaitMs);
    }
    gBareRunning = false;
    SDL_SemPost(gSync->frameReady);
    return 0;
}

double BareFramesPerSecond() {
    Sync sync;
    gSync = &sync;
    gBareRunning = true;
    long frames = 0;
    auto start = std::chrono::steady_clock::now();
    SDL_Thread* update = SDL_CreateThread(BareUpdate, "Bare Update", nullptr);
    for (;;) {
        SDL_SemWait(sync.frameReady);
        if (!gBareRunning) break;
        SDL_LockMutex(sync.mutex);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        SDL_SemPost(sync.handOffDone);
        SDL_UnlockMutex(sync.mutex);
        ++frames;
    }
    SDL_WaitThread(update, nullptr);
    return frames / Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    gFrames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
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
    YUTSetRenderManagerFlag(true);

    double host = 0.0, bare = 0.0;
    for (int round = 0; round < 3; ++round) {
        gSteps = 0;
        double h = HostFramesPerSecond();
        if (h > host) host = h;
        double b = BareFramesPerSecond();
        if (b > bare) bare = b;
    }
    std::printf("idle two-thread loop, frames (steps handed over) per second, unpaced (best of 3 x %ld):\n", gFrames);
    std::printf("  host: step, hand-off with pump and capture, frame : %10.0f  (%.2f us per frame)\n", host,
                1e6 / host);
    std::printf("  bare SDL mutex + semaphores + poll (reference)    : %10.0f  (%.2f us per frame)\n", bare,
                1e6 / bare);
    std::printf("  ratio host / reference                            : %10.3f\n", host / bare);
    YUTFreeContext(YUTCurrentContext());
    return 0;
}
