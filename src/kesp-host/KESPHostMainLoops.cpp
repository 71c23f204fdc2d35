// The two main loops on real threads: the two-thread loop runs the render
// loop on the calling (main) thread and the update loop on "Update Thread";
// the one-thread loop pumps, steps and renders in turn.
//
// Sections: the program's hooks; the hand-off primitives; the two-thread
// loop; the one-thread loop.
#include <cstdint>

#include "jb-util/JBDeviceTime.h"
#include "jb-vfs/JBVfsStdio.h"
#include "kesp-host/KESPHostLoop.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPHostSignals.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-task/RUDOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

// ---------------------------------------------------------------------------
// The program's hooks

double NowMs() { return JBDeviceTime::GetTimeInSeconds() * 1000.0; }

void SetInHandOff(bool inside) {
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetResourceClerk().SetInHandOff(inside);
}

KESPHostLoopHooks ProgramHooks() {
    KESPHostLoopHooks hooks;
    hooks.nowMs = NowMs;
    hooks.isSimRunning = YUTIsSimRunning;
    hooks.updateModules = [] {
        YUTModulesUpdate();
        KESPModulesUpdate();
    };
    // Inside the hand-off the render thread may run Lua (listeners of the
    // pump's events, resource events): the update thread is held.
    hooks.pumpEvents = [] {
        SetInHandOff(true);
        PumpHostEvents();
    };
    hooks.syncRenderState = [] {
        YUTSyncRenderState();
        SetInHandOff(false);
    };
    hooks.isRenderSkipped = YUTIsRenderSkipped;
    hooks.frameRate = [] {
        double rate = YUTGetRenderFrameRate();
        return rate > 0.0 ? rate : 60.0;  // a rate of 0 would make an infinite period
    };
    hooks.prepareFrame = [] {
        if (KESPSDLAdapter* adapter = KESPGetHostAdapter()) adapter->PrepareFrame();
    };
    hooks.render = YUTRender;
    hooks.present = [] {
        if (KESPSDLAdapter* adapter = KESPGetHostAdapter()) adapter->Present();
    };
    return hooks;
}

// ---------------------------------------------------------------------------
// The hand-off primitives

class SDLHandOffSync : public KESPHandOffSync {
public:
    SDLHandOffSync()
        : mHandOffDone(SDL_CreateSemaphore(0)),
          mFrameReady(SDL_CreateSemaphore(0)),
          mRenderReady(SDL_CreateSemaphore(0)),
          mMutex(SDL_CreateMutex()) {}
    ~SDLHandOffSync() override {
        SDL_DestroySemaphore(mFrameReady);
        SDL_DestroySemaphore(mHandOffDone);
        SDL_DestroySemaphore(mRenderReady);
        SDL_DestroyMutex(mMutex);
    }
    void Lock() override { SDL_LockMutex(mMutex); }
    void Unlock() override { SDL_UnlockMutex(mMutex); }
    void PostFrameReady() override { SDL_SemPost(mFrameReady); }
    void WaitFrameReady() override { SDL_SemWait(mFrameReady); }
    void PostHandOffDone() override { SDL_SemPost(mHandOffDone); }
    void WaitHandOffDone(Uint32 ms) { SDL_SemWaitTimeout(mHandOffDone, ms); }
    void PostRenderReady() { SDL_SemPost(mRenderReady); }
    void WaitRenderReady() { SDL_SemWait(mRenderReady); }

private:
    SDL_sem* mHandOffDone;
    SDL_sem* mFrameReady;
    SDL_sem* mRenderReady;
    SDL_mutex* mMutex;
};

// The two-thread loop's shared state, alive while RunMainLoopAsync runs.
struct AsyncLoop {
    KESPHostLoopHooks hooks = ProgramHooks();
    SDLHandOffSync sync;
    KESPHostLoop loop{hooks, sync};
};
AsyncLoop* gAsync = nullptr;

}  // namespace

void KESPEndHostContext() {
    KESPSetInterruptibleState(nullptr);
    // The workers end before Lua does: a task still running finishes (a
    // save reaches its file), and the tasks no one will publish now give
    // back their callbacks, objects and queues while Lua is there.
    RUDOTaskQueue::StopAllWorkers();
    if (RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Get()) subscriber->DropUnpublished();
    if (RUDOLogMgr* log = RUDOLogMgr::Get()) log->CloseFile();
    YUTFreeContext(YUTCurrentContext());
}

// ---------------------------------------------------------------------------
// The two-thread loop

int UpdateThreadMain(void*) {
    jb_printf("Enter Update Main \n");
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    gAsync->sync.WaitRenderReady();
    KESPHostLoop& loop = gAsync->loop;
    loop.StartUpdate();
    jb_printf("Start Update Loop \n");
    for (;;) {
        KESPHostLoop::UpdateNext next = loop.UpdatePass();
        if (next == KESPHostLoop::UPDATE_STOPPED) break;
        if (next == KESPHostLoop::UPDATE_SLEEP) {
            SDL_Delay(1);
            continue;
        }
        gAsync->sync.WaitHandOffDone(kKESPHandOffWaitMs);
        loop.EndHandOff();
    }
    return 0;
}

int RenderThreadMain(void*) {
    jb_printf("Enter Render Main \n");
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);  // refused without the right; harmless
    KESPSDLAdapter* adapter = KESPGetHostAdapter();
    if (adapter) adapter->InitRenderThread();
    // The update thread waits for the render thread until here, so the
    // context detection may still run Lua (the resources' reloaders, its
    // listeners); from here on resource work that needs Lua waits for the
    // hand-off.
    YUTDetectGraphicsContext();
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetResourceClerk().SetAsync(true);
    gAsync->sync.PostRenderReady();
    KESPHostLoop& loop = gAsync->loop;
    loop.StartRender();
    jb_printf("Start Render Loop \n");
    for (;;) {
        int sleep = loop.RenderPass();
        if (sleep == KESPHostLoop::RENDER_STOPPED) break;
        if (sleep >= 0) SDL_Delay(static_cast<Uint32>(sleep));
    }
    return 0;
}

void RunMainLoopAsync() {
    jb_printf("MainLoop mode: ASYNC \n");
    AsyncLoop state;
    gAsync = &state;
    SDL_Thread* update = SDL_CreateThread(UpdateThreadMain, "Update Thread", nullptr);
    if (!update) {
        jb_printf("SDL_CreateThread failed: %s\n", SDL_GetError());
        gAsync = nullptr;
        KESPEndHostContext();
        return;
    }
    jb_printf("Created Update Thread \n");
    RenderThreadMain(nullptr);
    // The update thread may still be on its last pass when the render loop
    // sees the stop: it is joined before the context it steps goes.
    SDL_WaitThread(update, nullptr);
    gAsync = nullptr;
    KESPEndHostContext();
}

// ---------------------------------------------------------------------------
// The one-thread loop

void RunMainLoopNormal() {
    jb_printf("MainLoop mode: NORMAL \n");
    KESPSDLAdapter* adapter = KESPGetHostAdapter();
    if (adapter) adapter->InitRenderThread();
    YUTDetectGraphicsContext();
    // The simulation paces its own steps by its clock.
    while (YUTIsSimRunning()) {
        PumpHostEvents();
        YUTModulesUpdate();
        KESPModulesUpdate();
        if (YUTIsRenderSkipped()) {
            SDL_Delay(1);
        } else {
            if (adapter) adapter->PrepareFrame();
            YUTRender();
            if (adapter) adapter->Present();
        }
        SDL_Delay(1);
    }
    KESPEndHostContext();
}
