// A hidden window with an OpenGL context on the test display, for the tests
// and benches that draw or ask the driver on a real context (Mesa's software
// rasteriser under a private Xvfb when no display is set, JBTestDisplay.h),
// and the Direct3D 10 backend over the OpenGL-backed layer on that window.
//
//     jbtest::GLWindow gl;
//     std::string why;
//     if (!jbtest::EnsureDisplay(&why)) ...;                 // no display
//     if (!gl.Open("title", 64, 64, &why)) ...;              // no context
//
// JBTestGraphics.h builds the graphics managers on it, JBTestGLFixture.h the
// test fixture; a bench opens its window with OpenBenchWindow.
#pragma once

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "testing/JBTestDisplay.h"

namespace jbtest {

// The two backends a pixel test runs on.
enum class GfxBackend { GL3, DX10 };

// The context's profile: OpenGL 3.3 core (what the engine draws on), or 2.1
// compatibility for the tests of the legacy device.
enum class GLProfile { Core33, Compat21 };

class GLWindow {
public:
    GLWindow() = default;
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;
    ~GLWindow() { Close(); }

    // Initialises SDL's video, opens the window (hidden, at 0, 0) and its
    // context, current from then on. False with *why set when a step fails;
    // Close (or the destructor) undoes what was made. The display is the
    // caller's to make sure of first.
    bool Open(const char* title, int width, int height, std::string* why, GLProfile profile = GLProfile::Core33) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *why = SDL_GetError();
            return false;
        }
        mVideo = true;
        const bool core = profile == GLProfile::Core33;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            core ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, core ? 3 : 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, core ? 3 : 1);
        window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            *why = SDL_GetError();
            return false;
        }
        glContext = SDL_GL_CreateContext(window);
        if (!glContext) {
            *why = SDL_GetError();
            return false;
        }
        mWidth = width;
        mHeight = height;
        return true;
    }
    void Close() {
        if (glContext) SDL_GL_DeleteContext(glContext);
        if (window) SDL_DestroyWindow(window);
        if (mVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        glContext = nullptr;
        window = nullptr;
        mVideo = false;
    }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;

private:
    bool mVideo = false;
    int mWidth = 0, mHeight = 0;
};

// A bench's window: the display made sure of, the window and context open
// and no wait for vertical sync. False, with "<bench>: <reason>" printed,
// when there is none.
inline bool OpenBenchWindow(GLWindow& gl, const char* bench, const char* title, int width, int height) {
    std::string why;
    if (!EnsureDisplay(&why)) {
        std::printf("%s: no display: %s\n", bench, why.c_str());
        return false;
    }
    if (!gl.Open(title, width, height, &why)) {
        std::printf("%s: no OpenGL 3.3 context: %s\n", bench, why.c_str());
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    return true;
}

// The Direct3D 10 backend on such a window: the layer's device and swap
// chain, its back buffer as the engine device's default target, the
// device's buffer rings. Released by the holder (before the context goes).
struct DX10OnWindow {
    IDXGISwapChain* swap = nullptr;
    ID3D10Device* d3d = nullptr;
    ID3D10Texture2D* back = nullptr;
    ID3D10RenderTargetView* view = nullptr;

    // The device on the window, not selected; null when the layer refuses
    // the window.
    JBGfxDeviceDX10* Open(SDL_Window* window, int width, int height) {
        if (D3D10CreateGLDeviceAndSwapChain(window, 0, &swap, &d3d) != S_OK) return nullptr;
        swap->GetBuffer(0, &back);
        d3d->CreateRenderTargetView(back, nullptr, &view);
        JBGfxDeviceDX10* dx10 = JBGfxDeviceDX10::Affirm();
        dx10->SetD3DDevice(d3d);
        dx10->SetDefaultFramebufferTarget(view, back);
        dx10->SetDefaultFramebufferSize(width, height);
        dx10->CreateBufferPool();
        return dx10;
    }
    // The same, and the device selected for the graphics manager.
    JBGfxDeviceDX10* Select(SDL_Window* window, int width, int height) {
        JBGfxDeviceDX10* dx10 = Open(window, width, height);
        if (dx10) JBGfxDeviceMgr::Affirm()->SelectDevice("DX10");
        return dx10;
    }
    void Release() {
        if (view) view->Release();
        if (back) back->Release();
        if (swap) swap->Release();
        if (d3d) d3d->Release();
        view = nullptr;
        back = nullptr;
        swap = nullptr;
        d3d = nullptr;
    }
};

}  // namespace jbtest
