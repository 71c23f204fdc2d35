// A hidden window with an OpenGL 3.3 core context on it, for the tests that
// draw or ask the driver on a real context (under Xvfb when there is no
// display; the caller makes sure of the display first).
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceMgr.h"

namespace gfxtest {

// Initialises SDL's video, opens the window and makes its context current.
// False with *why set when a step fails; what was made stays in *window and
// *context for the caller's tear-down.
inline bool OpenGL33Window(const char* title, int width, int height, SDL_Window** window, SDL_GLContext* context,
                           std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    *window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!*window) {
        *why = SDL_GetError();
        return false;
    }
    *context = SDL_GL_CreateContext(*window);
    if (!*context) {
        *why = SDL_GetError();
        return false;
    }
    return true;
}

// The Direct3D 10 backend on such a window: the layer's device and swap
// chain, its back buffer as the engine device's default target, the
// device's buffer rings, and the device selected. Released by the holder.
struct DX10OnWindow {
    IDXGISwapChain* swap = nullptr;
    ID3D10Device* d3d = nullptr;
    ID3D10Texture2D* back = nullptr;
    ID3D10RenderTargetView* view = nullptr;

    // Null when the layer refuses the window.
    JBGfxDeviceDX10* Select(SDL_Window* window, int width, int height) {
        if (D3D10CreateGLDeviceAndSwapChain(window, 0, &swap, &d3d) != S_OK) return nullptr;
        swap->GetBuffer(0, &back);
        d3d->CreateRenderTargetView(back, nullptr, &view);
        JBGfxDeviceDX10* dx10 = JBGfxDeviceDX10::Affirm();
        dx10->SetD3DDevice(d3d);
        dx10->SetDefaultFramebufferTarget(view, back);
        dx10->SetDefaultFramebufferSize(width, height);
        dx10->CreateBufferRings();
        JBGfxDeviceMgr::Affirm()->SelectDevice("DX10");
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

}  // namespace gfxtest
