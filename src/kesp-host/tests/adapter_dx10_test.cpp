// The Direct3D 10 window adapter against the recording device: the device
// and swap chain it asks for with the window, the window association, the
// back buffer handed to the engine's device, the swap chain resized by the
// frame after a window resize, presenting after the frame's end, the render
// thread's set-up, and the end of the process when no device can be made.
// The window is real (a private Xvfb without DISPLAY).
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d10/D3D10RecordingDevice.h"
#include "d3d10/D3DCompiler.h"
#include "jb-gfx/JBGfxDX10BuiltinCode.h"
#include "jb-gfx/JBGfxDX10ShaderSources.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "kesp-host/KESPSDLAdapterDX10.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "testing/JBTestDisplay.h"

namespace {

// What the adapter asked the entry point for, and what it got.
struct Dx10Creation {
    int calls = 0;
    IDXGIAdapter* adapter = nullptr;
    D3D10_DRIVER_TYPE driverType = D3D10_DRIVER_TYPE_HARDWARE;
    HMODULE software = nullptr;
    UINT flags = 99;
    UINT sdkVersion = 0;
    DXGI_SWAP_CHAIN_DESC desc;
    D3D10RecordingDevice* device = nullptr;
    bool fail = false;
};
Dx10Creation gDx10Creation;

HRESULT Dx10RecordingCreate(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                            UINT sdkVersion, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain,
                            ID3D10Device** device) {
    Dx10Creation& c = gDx10Creation;
    ++c.calls;
    c.adapter = adapter;
    c.driverType = driverType;
    c.software = software;
    c.flags = flags;
    c.sdkVersion = sdkVersion;
    c.desc = *desc;
    if (c.fail) return E_FAIL;
    // Width and height 0: the window's drawable size.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(desc->OutputWindow), &w, &h);
    c.device = new D3D10RecordingDevice();
    *swapChain = new D3D10RecordingSwapChain(c.device, static_cast<UINT>(w), static_cast<UINT>(h));
    *device = c.device;
    return S_OK;
}

// Index of the first call of that name at or after from, or -1.
int Dx10FindCall(const D3D10RecordingDevice& device, const std::string& name, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < device.calls.size(); ++i)
        if (device.calls[i].name == name) return static_cast<int>(i);
    return -1;
}

class AdapterDX10Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
        // Tests before may have left SDL's video on its dummy driver, which
        // has no OpenGL windows.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) savedDriver = driver;
        const char* current = SDL_GetCurrentVideoDriver();
        if (current && std::string(current) != "x11")
            for (int i = 0; i < 16 && SDL_WasInit(SDL_INIT_VIDEO); ++i) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        gDx10Creation = Dx10Creation();
        KESPSDLAdapterDX10::SetCreateFunction(Dx10RecordingCreate);
        YUTInitApp();
        YUTModulesAppInitialize();
        KESPModulesAppInitialize();
        context = YUTNewContext();
        YUTModulesContextInitialize();
        KESPModulesContextInitialize();
    }
    void TearDown() override {
        if (adapter.GetWindow()) SDL_DestroyWindow(adapter.GetWindow());
        if (context) YUTFreeContext(context);
        KESPSDLAdapterDX10::ReleaseDeviceObjects();
        KESPSDLAdapterDX10::SetCreateFunction(nullptr);
        if (savedDriver.empty()) {
            unsetenv("SDL_VIDEODRIVER");
        } else {
            setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
        }
    }
    std::string Env(const char* key) {
        lua_State* L = RUDOLuaRuntime::GetActive()->GetMainState().GetLuaState();
        lua_getglobal(L, "RUDOEnvironment");
        lua_getfield(L, -1, key);
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 2);
        return v;
    }
    // Init and the window, with SDL's progress lines kept out of the output.
    void Open(int width, int height) {
        testing::internal::CaptureStdout();
        adapter.Init();
        bool opened = adapter.OpenWindow("dx10 adapter test", width, height);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(opened);
        ASSERT_NE(gDx10Creation.device, nullptr);
    }

    JBContext* context = nullptr;
    KESPSDLAdapterDX10 adapter;
    std::string savedDriver;
};

TEST_F(AdapterDX10Test, InitSelectsTheDirect3D10Device) {
    testing::internal::CaptureStdout();
    adapter.Init();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(JBGfxDeviceMgr::GetCurrentDevice(), nullptr);
    EXPECT_STREQ(JBGfxDeviceMgr::GetCurrentDevice()->GetName(), "DX10");
    EXPECT_EQ(JBGfxDeviceMgr::GetCurrentDevice(), JBGfxDeviceDX10::Get());
    EXPECT_EQ(Env("GraphicsAPI"), "D3D10");
    EXPECT_FALSE(adapter.IsResizePending());
    EXPECT_EQ(gDx10Creation.calls, 0);  // nothing before the window
    adapter.SetFullscreen(true);        // no window: nothing happens
    EXPECT_EQ(adapter.GetWindow(), nullptr);
}

TEST_F(AdapterDX10Test, TheWindowGetsADeviceAndSwapChain) {
    ASSERT_NO_FATAL_FAILURE(Open(200, 150));
    const Dx10Creation& c = gDx10Creation;
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.adapter, nullptr);
    EXPECT_EQ(c.driverType, D3D10_DRIVER_TYPE_HARDWARE);
    EXPECT_EQ(c.software, nullptr);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.sdkVersion, 29u);
    const DXGI_SWAP_CHAIN_DESC& d = c.desc;
    EXPECT_EQ(d.BufferDesc.Width, 0u);
    EXPECT_EQ(d.BufferDesc.Height, 0u);
    EXPECT_EQ(d.BufferDesc.RefreshRate.Numerator, 60u);
    EXPECT_EQ(d.BufferDesc.RefreshRate.Denominator, 1u);
    EXPECT_EQ(d.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(d.BufferDesc.ScanlineOrdering, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED);
    EXPECT_EQ(d.BufferDesc.Scaling, DXGI_MODE_SCALING_UNSPECIFIED);
    EXPECT_EQ(d.SampleDesc.Count, 1u);
    EXPECT_EQ(d.SampleDesc.Quality, 0u);
    EXPECT_EQ(d.BufferUsage, 0x20u);
    EXPECT_EQ(d.BufferCount, 1u);
    EXPECT_EQ(d.OutputWindow, adapter.GetWindow());
    EXPECT_EQ(d.Windowed, 1);
    EXPECT_EQ(d.SwapEffect, DXGI_SWAP_EFFECT_DISCARD);
    EXPECT_EQ(d.Flags, 2u);
    Uint32 flags = SDL_GetWindowFlags(adapter.GetWindow());
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);

    // Exception mode, then the window association, then the back buffer's view.
    const D3D10RecordingDevice& device = *c.device;
    int exception = Dx10FindCall(device, "SetExceptionMode");
    int association = Dx10FindCall(device, "MakeWindowAssociation");
    int buffer = Dx10FindCall(device, "GetBuffer");
    int view = Dx10FindCall(device, "CreateRenderTargetView");
    ASSERT_GE(exception, 0);
    EXPECT_EQ(device.calls[exception].values, std::vector<int64_t>{1});
    ASSERT_GT(association, exception);
    EXPECT_EQ(device.calls[association].values, std::vector<int64_t>{1});  // no window changes
    EXPECT_EQ(device.calls[association].objects, std::vector<const void*>{adapter.GetWindow()});
    ASSERT_GT(buffer, association);
    EXPECT_EQ(device.calls[buffer].values, std::vector<int64_t>{0});
    ASSERT_GT(view, buffer);
    EXPECT_EQ(device.calls[view].objects[0], KESPSDLAdapterDX10::GetBackBuffer());

    // The engine's device draws on it.
    JBGfxDeviceDX10* dx10 = JBGfxDeviceDX10::Get();
    EXPECT_EQ(dx10->GetD3DDevice(), c.device);
    EXPECT_EQ(dx10->GetDefaultFramebuffer()->GetTexture(0), KESPSDLAdapterDX10::GetBackBuffer());
    ASSERT_EQ(dx10->GetDefaultFramebuffer()->views.size(), 1u);
    EXPECT_EQ(dx10->GetDefaultFramebuffer()->views[0], KESPSDLAdapterDX10::GetBackBufferView());
    D3D10_TEXTURE2D_DESC back;
    KESPSDLAdapterDX10::GetBackBuffer()->GetDesc(&back);
    EXPECT_EQ(back.Width, 200u);
    EXPECT_EQ(back.Height, 150u);

    // Opening again only resizes the window.
    SDL_Window* window = adapter.GetWindow();
    ASSERT_TRUE(adapter.OpenWindow("dx10 adapter test", 240, 160));
    EXPECT_EQ(adapter.GetWindow(), window);
    EXPECT_EQ(c.calls, 1);
    int w = 0, h = 0;
    adapter.GetWindowSize(&w, &h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 160);
}

// This process's children that run its own program (a compile server or a
// compile's child; not the private X server).
int AdapterDx10OwnChildren() {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::FILE* f = std::fopen(("/proc/self/task/" + std::string(task->d_name) + "/children").c_str(), "r");
        if (!f) continue;
        int pid = 0;
        while (std::fscanf(f, "%d", &pid) == 1) {
            char exe[4096] = {};
            if (readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
                std::string(exe) == self)
                ++count;
        }
        std::fclose(f);
    }
    closedir(tasks);
    return count;
}

// The window's start-up hands the compiler the built-in programs' code
// compiled with the engine and forks the compile server then, before the
// game's threads run (a fork later could copy a lock one of them holds);
// every built-in source then compiles to that code. In a
// fresh process of its own (the compile server is started once a process),
// left by _exit so that the window and engine it leaves up are not reported
// as leaks.
TEST_F(AdapterDX10Test, TheWindowForksTheCompilerServerAndTheBuiltinProgramsNeedNoCompile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing::internal::CaptureStdout();
            adapter.Init();
            const bool opened = adapter.OpenWindow("dx10 adapter test", 64, 64);
            testing::internal::GetCapturedStdout();
            if (!opened) _exit(2);
            if (AdapterDx10OwnChildren() != 1) _exit(3);
            size_t count = 0;
            const JBGfxDX10CompiledSource* rows = JBGfxDX10BuiltinCode(count);
            for (const JBGfxDX10ShaderSource& source : JBGfxDX10AllBuiltinSources()) {
                const JBGfxDX10CompiledSource* row = nullptr;
                for (size_t i = 0; i < count; ++i)
                    if (rows[i].vertex == source.vertex && std::strcmp(rows[i].hlsl, source.hlsl) == 0) row = &rows[i];
                ID3DBlob* code = nullptr;
                if (!row || FAILED(D3DCompile(source.hlsl, std::strlen(source.hlsl), nullptr, nullptr, nullptr, "main",
                                              source.vertex ? "vs_4_0" : "ps_4_0", 0, 0, &code, nullptr)))
                    _exit(4);
                const bool same = std::strcmp(static_cast<const char*>(code->GetBufferPointer()), row->code) == 0;
                code->Release();
                if (!same) _exit(5);
            }
            _exit(AdapterDx10OwnChildren() == 1 ? 0 : 6);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(AdapterDX10Test, TheFrameAfterAResizeResizesTheSwapChainFirst) {
    ASSERT_NO_FATAL_FAILURE(Open(200, 150));
    D3D10RecordingDevice& device = *gDx10Creation.device;
    adapter.InitRenderThread();
    std::unique_ptr<JBGfx> g(JBGfxDeviceDX10::Get()->CreateImmediate());

    // Nothing pending: the frame keeps its buffers.
    adapter.PrepareFrame();
    EXPECT_EQ(device.Count("ResizeBuffers"), 0u);

    SDL_SetWindowSize(adapter.GetWindow(), 320, 200);
    adapter.OnWindowResized();
    EXPECT_TRUE(adapter.IsResizePending());
    int dw = 0, dh = 0;
    adapter.GetDrawableSize(&dw, &dh);
    ASSERT_EQ(dw, 320);
    size_t before = device.calls.size();
    adapter.PrepareFrame();
    EXPECT_FALSE(adapter.IsResizePending());
    int resize = Dx10FindCall(device, "ResizeBuffers", static_cast<int>(before));
    ASSERT_GE(resize, 0);
    // Two buffers of the drawable size; it succeeds only when the adapter
    // let go of the old back buffer and its view first.
    EXPECT_EQ(device.calls[resize].values, (std::vector<int64_t>{2, 320, 200, DXGI_FORMAT_R8G8B8A8_UNORM, 2}));
    int buffer = Dx10FindCall(device, "GetBuffer", resize);
    int view = Dx10FindCall(device, "CreateRenderTargetView", resize);
    ASSERT_GT(buffer, resize);
    ASSERT_GT(view, buffer);
    D3D10_TEXTURE2D_DESC back;
    KESPSDLAdapterDX10::GetBackBuffer()->GetDesc(&back);
    EXPECT_EQ(back.Width, 320u);
    EXPECT_EQ(back.Height, 200u);
    JBDX10Framebuffer* framebuffer = JBGfxDeviceDX10::Get()->GetDefaultFramebuffer();
    EXPECT_EQ(framebuffer->width, 320u);
    EXPECT_EQ(framebuffer->height, 200u);
    EXPECT_EQ(framebuffer->views[0], KESPSDLAdapterDX10::GetBackBufferView());
    EXPECT_EQ(framebuffer->GetTexture(0), KESPSDLAdapterDX10::GetBackBuffer());

    // Then the frame draws: its clear lands on the new back buffer.
    g->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
    g->ClearColor(1, 0, 0, 1);
    g->Clear(JBGFX_CLEAR_COLOR);
    adapter.Present();
    int clear = Dx10FindCall(device, "ClearRenderTargetView", view);
    ASSERT_GT(clear, view);
    EXPECT_EQ(device.calls[clear].objects[0], KESPSDLAdapterDX10::GetBackBufferView());
    EXPECT_EQ(adapter.IsResizePending(), false);
}

TEST_F(AdapterDX10Test, PresentEndsTheFrameThenPresentsWithVerticalSync) {
    ASSERT_NO_FATAL_FAILURE(Open(64, 64));
    D3D10RecordingDevice& device = *gDx10Creation.device;
    adapter.InitRenderThread();
    std::unique_ptr<JBGfx> g(JBGfxDeviceDX10::Get()->CreateImmediate());
    uint32_t frames = JBGfxDeviceDX10::Get()->GetFrameCounter();
    g->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
    g->Clear(JBGFX_CLEAR_COLOR);
    adapter.Present();
    EXPECT_EQ(JBGfxDeviceDX10::Get()->GetFrameCounter(), frames + 1);
    int clear = Dx10FindCall(device, "ClearRenderTargetView");
    int present = Dx10FindCall(device, "Present");
    ASSERT_GE(clear, 0);
    ASSERT_GT(present, clear);
    EXPECT_EQ(device.calls[present].values, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(device.Count("Present"), 1u);
}

TEST_F(AdapterDX10Test, TheRenderThreadGetsTheUniformPoolAndDirect3DClipSpace) {
    ASSERT_NO_FATAL_FAILURE(Open(64, 64));
    RUDORenderMgr* render = RUDORenderMgr::Get();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->mProjectionConvention, 0);
    EXPECT_EQ(JBGfxDeviceDX10::Get()->GetUniformPool(), nullptr);
    adapter.InitRenderThread();
    EXPECT_EQ(render->mProjectionConvention, 1);
    EXPECT_NE(JBGfxDeviceDX10::Get()->GetUniformPool(), nullptr);
}

TEST_F(AdapterDX10Test, WithoutADeviceTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gDx10Creation.fail = true;
    EXPECT_EXIT(
        {
            adapter.Init();
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the line is printed on standard output
            adapter.OpenWindow("dx10 adapter test", 64, 64);
        },
        testing::ExitedWithCode(1), "Failed to create D3D device!!!!!!!\n");
}

// The layer's own entry point: a window not made for OpenGL gets no device,
// which is what makes the adapter end the process.
TEST_F(AdapterDX10Test, TheLayerRefusesAWindowWithoutOpenGL) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("dx10 adapter test", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    DXGI_SWAP_CHAIN_DESC desc;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = 1;
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Device* device = nullptr;
    EXPECT_TRUE(FAILED(D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION,
                                                     &desc, &swapChain, &device)));
    EXPECT_EQ(swapChain, nullptr);
    EXPECT_EQ(device, nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
