// Frame time of one scene, 1k and 10k small blended textured quads streamed
// in batches of 40, through the host's two window adapters in one run:
// the OpenGL 3 backend (the reference) and the Direct3D 10 backend over
// our layer on the same OpenGL driver, so the ratio is the layer's (and
// the backend's) overhead. A frame is the adapter's PrepareFrame, the
// drawing through the device's command interface, and the adapter's
// Present; vertical sync off. Each adapter has its own window and OpenGL
// context; rounds alternate between them (a private Xvfb when no display
// is set, Mesa's software rasteriser there). The windows lie side by side
// (the private display is 1280 pixels wide).
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/tests/JBGfxTestScene.h"
#include "kesp-host/KESPSDLAdapterDX10.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "testing/JBTestDisplay.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Backend {
    const char* name;
    KESPSDLAdapter* adapter;
    SDL_GLContext context;
    JBGfxDevice* device;
    std::unique_ptr<JBGfx> gfx;
};

// Milliseconds per frame of n frames of the scene.
double FrameMs(Backend& b, jbtest::QuadScene& scene, long n) {
    SDL_GL_MakeCurrent(b.adapter->GetWindow(), b.context);
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
        b.adapter->PrepareFrame();
        scene.Draw(kWidth, kHeight);
        b.adapter->Present();
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(n);
}

// The frame as read back, top row first.
std::vector<uint8_t> ReadBack(Backend& b, bool bottomUp) {
    SDL_GL_MakeCurrent(b.adapter->GetWindow(), b.context);
    jbtest::ScenePixels* pixels = new jbtest::ScenePixels();
    pixels->Retain();
    b.gfx->ReadPixels(0, 0, kWidth, kHeight, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
    std::vector<uint8_t> rows = pixels->bytes;
    pixels->Release();
    if (bottomUp && rows.size() == size_t(kWidth) * kHeight * 4) {
        size_t row = size_t(kWidth) * 4;
        for (int y = 0; y < kHeight / 2; ++y)
            std::swap_ranges(rows.begin() + y * row, rows.begin() + (y + 1) * row, rows.end() - (y + 1) * row);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    // JB_BENCH_SMOKE set: 3 frames, one round, a run check only.
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 3 : 60;
    const int rounds = smoke ? 1 : argc > 2 ? std::max(1, int(std::strtol(argv[2], nullptr, 10))) : 7;
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) {
        std::printf("backend_bench: no display: %s\n", why.c_str());
        return 1;
    }
    setenv("vblank_mode", "0", 0);  // presents do not wait for the screen
    YUTInitApp();
    YUTModulesAppInitialize();
    KESPModulesAppInitialize();
    JBContext* context = YUTNewContext();
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();

    // The OpenGL 3 adapter, its window and context.
    KESPSDLAdapterGL3 gl;
    gl.Init();
    if (!gl.OpenWindow("backend bench: OpenGL 3", kWidth, kHeight)) return 1;
    // Side by side, so that neither window hides the other: a present into
    // a covered window copies only what shows.
    SDL_SetWindowPosition(gl.GetWindow(), 0, 0);
    gl.InitRenderThread();
    if (!gl.GetGLContext()) return 1;
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    gl3->Init();
    Backend glBackend{"OpenGL 3", &gl, gl.GetGLContext(), gl3, std::unique_ptr<JBGfx>(gl3->CreateImmediate())};
    // The layer makes a context of its own for the Direct3D 10 window.
    SDL_GL_MakeCurrent(gl.GetWindow(), nullptr);

    KESPSDLAdapterDX10 dx;
    dx.Init();
    if (!dx.OpenWindow("backend bench: Direct3D 10", kWidth, kHeight)) return 1;
    SDL_SetWindowPosition(dx.GetWindow(), kWidth, 0);
    SDL_GLContext dxContext = SDL_GL_GetCurrentContext();
    dx.OnWindowResized();
    dx.InitRenderThread();
    JBGfxDeviceDX10* dx10 = JBGfxDeviceDX10::Get();
    dx10->Init();
    Backend dxBackend{"Direct3D 10", &dx, dxContext, dx10, std::unique_ptr<JBGfx>(dx10->CreateImmediate())};

    std::printf("frame time in ms, %dx%d, small blended textured quads in batches of %d, vsync off\n", kWidth, kHeight,
                jbtest::QuadScene::kBatch);
    std::printf("(min / median / max of %d interleaved rounds x %ld frames; ratio of the medians)\n", rounds, frames);
    std::printf("%8s  %26s  %26s  %8s\n", "quads", "OpenGL 3 (reference)", "Direct3D 10 over layer", "ratio");
    for (int quads : {1000, 10000}) {
        SDL_GL_MakeCurrent(gl.GetWindow(), glBackend.context);
        jbtest::QuadScene glScene(*glBackend.gfx, *gl3, quads);
        SDL_GL_MakeCurrent(dx.GetWindow(), dxBackend.context);
        jbtest::QuadScene dxScene(*dxBackend.gfx, *dx10, quads);
        // Warm-up: programs linked, buffers and rings grown. Both draw the
        // same pixels, or the figures would compare different work.
        FrameMs(glBackend, glScene, 2);
        FrameMs(dxBackend, dxScene, 2);
        SDL_GL_MakeCurrent(gl.GetWindow(), glBackend.context);
        glBackend.adapter->PrepareFrame();
        glScene.Draw(kWidth, kHeight);
        std::vector<uint8_t> glPixels = ReadBack(glBackend, true);
        glBackend.adapter->Present();
        SDL_GL_MakeCurrent(dx.GetWindow(), dxBackend.context);
        dxBackend.adapter->PrepareFrame();
        dxScene.Draw(kWidth, kHeight);
        std::vector<uint8_t> dxPixels = ReadBack(dxBackend, false);
        dxBackend.adapter->Present();
        size_t differing = glPixels.size() == dxPixels.size() ? 0 : glPixels.size();
        for (size_t i = 0; i < glPixels.size() && i < dxPixels.size(); ++i)
            if (std::abs(int(glPixels[i]) - int(dxPixels[i])) > 2) ++differing;
        if (const char* dump = std::getenv("JB_DUMP_PIXELS")) {
            FILE* f = std::fopen((std::string(dump) + "." + std::to_string(quads)).c_str(), "wb");
            std::fwrite(glPixels.data(), 1, glPixels.size(), f);
            std::fwrite(dxPixels.data(), 1, dxPixels.size(), f);
            std::fclose(f);
        }
        if (differing) std::printf("%8d  the two backends' frames differ in %zu channel values\n", quads, differing);
        std::vector<double> ms[2];
        for (int r = 0; r < rounds; ++r) {
            ms[0].push_back(FrameMs(glBackend, glScene, frames));
            ms[1].push_back(FrameMs(dxBackend, dxScene, frames));
        }
        char figures[2][64];
        double median[2];
        for (int b = 0; b < 2; ++b) {
            std::sort(ms[b].begin(), ms[b].end());
            median[b] = ms[b][ms[b].size() / 2];
            std::snprintf(figures[b], sizeof figures[b], "%.3f / %.3f / %.3f", ms[b].front(), median[b], ms[b].back());
        }
        std::printf("%8d  %26s  %26s  %8.3f\n", quads, figures[0], figures[1], median[1] / median[0]);
        SDL_GL_MakeCurrent(gl.GetWindow(), glBackend.context);
        glScene.Release();
        SDL_GL_MakeCurrent(dx.GetWindow(), dxBackend.context);
        dxScene.Release();
    }
    std::printf("ratio: Direct3D 10 over the layer / OpenGL 3, median frame (above 1: the layer's overhead)\n");
    SDL_GL_MakeCurrent(dx.GetWindow(), dxBackend.context);
    dxBackend.gfx.reset();
    SDL_GL_MakeCurrent(gl.GetWindow(), glBackend.context);
    glBackend.gfx.reset();
    // The Direct3D 10 device's rings are the layer's buffers.
    SDL_GL_MakeCurrent(dx.GetWindow(), dxBackend.context);
    YUTFreeContext(context);
    return 0;
}
