// Frames per second of an empty frame (clear and present) with vertical
// sync off: the host's frame (the resource bookkeeping, the default frame
// buffer cleared through the command interface, the adapter's present)
// beside a frame of direct OpenGL and SDL calls (glClear and a swap), in
// one run on one window (a private Xvfb when no display is set).
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "testing/JBTestDisplay.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    // JB_BENCH_SMOKE set: 20 frames by default, a run check only.
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 20 : 2000;
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) {
        std::printf("frame_bench: no display: %s\n", why.c_str());
        return 1;
    }
    YUTInitApp();
    YUTModulesAppInitialize();
    KESPModulesAppInitialize();
    JBContext* context = YUTNewContext();
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();
    KESPSDLAdapterGL3 adapter;
    adapter.Init();
    if (!adapter.OpenWindow("frame bench", 640, 480)) return 1;
    adapter.InitRenderThread();
    YUTDetectGraphicsContext();
    YUTResizeView(640, 480);
    SDL_GL_SetSwapInterval(0);

    auto hostFrames = [&](long n) {
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            adapter.PrepareFrame();
            YUTRender();
            adapter.Present();
        }
        glFinish();
        return n / Seconds(start);
    };
    SDL_Window* window = adapter.GetWindow();
    auto directFrames = [&](long n) {
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, 640, 480);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
        }
        glFinish();
        return n / Seconds(start);
    };
    hostFrames(frames / 10);
    directFrames(frames / 10);
    double engine = 0, reference = 0;
    for (int round = 0; round < 3; ++round) {
        double e = hostFrames(frames), r = directFrames(frames);
        if (e > engine) engine = e;
        if (r > reference) reference = r;
    }
    std::printf("empty frames per second, 640x480, vsync off (best of 3 x %ld):\n", frames);
    std::printf("  host frame (bookkeeping, JBGfx clear, present): %10.1f\n", engine);
    std::printf("  direct glClear + swap (reference)             : %10.1f\n", reference);
    std::printf("  ratio host / direct                           : %10.3f\n", engine / reference);
    YUTFreeContext(context);
    return 0;
}
