// The Direct3D 10 window adapter.
//
// Sections: the process-wide objects; device set-up; the window; frames.
#include "kesp-host/KESPSDLAdapterDX10.h"

#include <GL/glew.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d10/D3DCompiler.h"
#include "jb-gfx/JBGfxDX10BuiltinCode.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-host/RUDOEnvironment.h"

// ---------------------------------------------------------------------------
// The process-wide objects

namespace {

ID3D10Device* gDevice = nullptr;
IDXGISwapChain* gSwapChain = nullptr;
ID3D10Texture2D* gBackBuffer = nullptr;
ID3D10RenderTargetView* gBackBufferView = nullptr;
KESPD3D10CreateFunc gCreate = D3D10CreateDeviceAndSwapChain;

constexpr DXGI_FORMAT kBackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

template <class T>
void ReleaseObject(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Buffer 0 of the swap chain and a render-target view on it.
bool TakeBackBuffer() {
    if (FAILED(gSwapChain->GetBuffer(0, &gBackBuffer)) || !gBackBuffer) return false;
    return SUCCEEDED(gDevice->CreateRenderTargetView(gBackBuffer, nullptr, &gBackBufferView)) && gBackBufferView;
}

// Mesa's software rasteriser draws an axis-aligned quad as one rectangle,
// far quicker than its two triangles, when the frame buffer has no depth
// or stencil buffer and its vertex stage hands the draw on whole: an
// indexed draw of up to 1020 indices (170 quads) with no vertex outside
// the clip volume. The device draws through the OpenGL context the swap
// chain made current.
uint32_t InsideQuadBatchLimit() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && std::strncmp(renderer, "llvmpipe", 8) == 0 ? 1020 : 0;
}

}  // namespace

ID3D10Device* KESPSDLAdapterDX10::GetDevice() { return gDevice; }
IDXGISwapChain* KESPSDLAdapterDX10::GetSwapChain() { return gSwapChain; }
ID3D10Texture2D* KESPSDLAdapterDX10::GetBackBuffer() { return gBackBuffer; }
ID3D10RenderTargetView* KESPSDLAdapterDX10::GetBackBufferView() { return gBackBufferView; }
void KESPSDLAdapterDX10::SetCreateFunction(KESPD3D10CreateFunc create) {
    gCreate = create ? create : D3D10CreateDeviceAndSwapChain;
}

void KESPSDLAdapterDX10::ReleaseDeviceObjects() {
    ReleaseObject(gBackBufferView);
    ReleaseObject(gBackBuffer);
    ReleaseObject(gSwapChain);
    ReleaseObject(gDevice);
}

bool KESPSDLAdapterDX10::CreateDeviceAndSwapChain(HWND window) {
    DXGI_SWAP_CHAIN_DESC desc;
    desc.BufferDesc.Width = 0;  // the window's
    desc.BufferDesc.Height = 0;
    desc.BufferDesc.RefreshRate.Numerator = 60;
    desc.BufferDesc.RefreshRate.Denominator = 1;
    desc.BufferDesc.Format = kBackBufferFormat;
    desc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    desc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = 1;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (FAILED(gCreate(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &desc, &gSwapChain,
                       &gDevice)) ||
        !gSwapChain || !gDevice)
        return false;
    gDevice->SetExceptionMode(D3D10_RAISE_FLAG_DRIVER_INTERNAL_ERROR);

    // No Alt+Enter handling or other window changes by DXGI itself. The
    // interfaces on the way are not needed afterwards.
    IDXGIDevice* dxgiDevice = nullptr;
    if (SUCCEEDED(gDevice->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice))) && dxgiDevice) {
        IDXGIAdapter* adapter = nullptr;
        if (SUCCEEDED(dxgiDevice->GetAdapter(&adapter)) && adapter) {
            IDXGIFactory* factory = nullptr;
            if (SUCCEEDED(adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory))) && factory) {
                factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES);
                factory->Release();
            }
            adapter->Release();
        }
        dxgiDevice->Release();
    }
    return TakeBackBuffer();
}

// ---------------------------------------------------------------------------
// Device set-up

void KESPSDLAdapterDX10::InitGraphics() {
    mResizePending = false;
    JBGfxDeviceDX10::Affirm();
    if (JBGfxDeviceMgr* devices = JBGfxDeviceMgr::Get()) devices->SelectDevice("DX10");
    if (RUDOEnvironment* environment = RUDOEnvironment::Get()) environment->SetValueString("GraphicsAPI", "D3D10");
    mFullscreenCapable = true;
}

void KESPSDLAdapterDX10::InitRenderThread() {
    if (JBGfxDeviceDX10* device = JBGfxDeviceDX10::Get()) device->CreateBufferPool();
    // Projections map clip-space depth to 0..1, as Direct3D expects.
    if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->mProjectionConvention = 1;
}

// ---------------------------------------------------------------------------
// The window

namespace {

// The built-in programs' code compiled with the engine answers their
// compiles; the compiler is started ahead only for a source it misses.
void PrepareCompiler() {
    JBGfxDX10KnowBuiltinCode();
    std::vector<std::string> vertex, pixel;
    if (JBGfxDeviceDX10* device = JBGfxDeviceDX10::Get()) {
        for (uint32_t kind = 0; kind < 8; ++kind) {
            std::string v, p;
            device->GetBuiltinShaderSource(kind, v, p);
            if (!v.empty() && std::find(vertex.begin(), vertex.end(), v) == vertex.end()) vertex.push_back(v);
            if (!p.empty() && std::find(pixel.begin(), pixel.end(), p) == pixel.end()) pixel.push_back(p);
        }
    }
    std::vector<const char*> vs, ps;
    for (const std::string& v : vertex) vs.push_back(v.c_str());
    for (const std::string& p : pixel) ps.push_back(p.c_str());
    vs.push_back(nullptr);
    ps.push_back(nullptr);
    D3DCompilerPrepare(vs.data(), ps.data());
}

}  // namespace

void KESPSDLAdapterDX10::CreateWindow(const char* title, int width, int height) {
    if (mWindow) {
        SDL_SetWindowSize(mWindow, width, height);
        return;
    }
    // A player may resize the window: the drawable follows, and scripts hear of it
    // through the graphics manager's EVENT_RESIZE.
    // The shader compiler would set itself up while the window and its
    // driver are made (they would make the compiler's processes costlier,
    // too) when a built-in program the context's detection asks for had no
    // code compiled with the engine.
    PrepareCompiler();
    // The swap chain draws through OpenGL, so the window is made for it.
    // Without depth or stencil bits: the back buffer has no depth view, so
    // nothing ever tests against the window's own, and a frame buffer
    // without one lets the software rasteriser draw quads as rectangles.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    mWindow = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!mWindow) return;
    if (!CreateDeviceAndSwapChain(mWindow)) {
        ReleaseDeviceObjects();
        jb_printf("Failed to create D3D device!!!!!!!\n");
        std::fflush(stdout);
        std::exit(1);
    }
    if (JBGfxDeviceDX10* device = JBGfxDeviceDX10::Get()) {
        device->SetD3DDevice(gDevice);
        device->SetDefaultFramebufferTarget(gBackBufferView, gBackBuffer);
        device->SetInsideQuadBatchLimit(InsideQuadBatchLimit());
    }
}

void KESPSDLAdapterDX10::ReleaseWindow() {
    // The layer's objects give back their OpenGL names in the context the
    // swap chain made current on this thread; that context goes after them.
    SDL_GLContext context = mWindow ? SDL_GL_GetCurrentContext() : nullptr;
    if (JBGfxDeviceDX10* device = JBGfxDeviceDX10::Get()) {
        device->SetDefaultFramebufferTarget(nullptr, nullptr);
        device->SetD3DDevice(nullptr);
    }
    ReleaseDeviceObjects();
    if (context) {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(context);
    }
    KESPSDLAdapter::ReleaseWindow();
}

// ---------------------------------------------------------------------------
// Frames

void KESPSDLAdapterDX10::PrepareFrame() {
    if (!mResizePending || !gSwapChain) return;
    ReleaseObject(gBackBufferView);
    ReleaseObject(gBackBuffer);
    int width = 0, height = 0;
    GetDrawableSize(&width, &height);
    gSwapChain->ResizeBuffers(2, static_cast<UINT>(width), static_cast<UINT>(height), kBackBufferFormat,
                              DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH);
    mResizePending = false;
    TakeBackBuffer();
    if (JBGfxDeviceDX10* device = JBGfxDeviceDX10::Get()) {
        device->SetDefaultFramebufferTarget(gBackBufferView, gBackBuffer);
        device->SetDefaultFramebufferSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
}

void KESPSDLAdapterDX10::Present() {
    if (JBGfxDeviceDX10* device = JBGfxDeviceDX10::Get()) device->EndFrame();
    if (gSwapChain) gSwapChain->Present(1, 0);
}
