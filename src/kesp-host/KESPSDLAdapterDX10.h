// The Direct3D 10 window adapter: a Direct3D 10 device and swap chain on
// the SDL window, handed to the engine's Direct3D 10 graphics device.
//
// The Direct3D 10 objects are process-wide (one window, one device): the
// device, the swap chain, the back buffer and its render-target view. They
// are made once, with the window, and released when making them failed or
// when the program ends (ReleaseWindow, with the OpenGL context the swap
// chain made). The swap chain's buffers follow the window's drawable size: a
// resize reported by the event pump is carried out by the next
// PrepareFrame, before that frame draws.
//
// Here Direct3D 10 is our own layer over OpenGL 3.3 (platform/d3d10): its
// swap chain needs a window made for OpenGL, and the SDL window itself is
// the swap chain's output window.
#pragma once

#include "d3d10/D3D10.h"
#include "kesp-host/KESPSDLAdapter.h"

// The device-and-swap-chain entry point the adapter calls.
using KESPD3D10CreateFunc = HRESULT (*)(IDXGIAdapter*, D3D10_DRIVER_TYPE, HMODULE, UINT, UINT, DXGI_SWAP_CHAIN_DESC*,
                                        IDXGISwapChain**, ID3D10Device**);

class KESPSDLAdapterDX10 : public KESPSDLAdapter {
public:
    void Present() override;
    void PrepareFrame() override;
    void InitGraphics() override;
    void InitRenderThread() override;
    void OnWindowResized() override { mResizePending = true; }
    void CreateWindow(const char* title, int width, int height) override;
    void ReleaseWindow() override;

    bool IsResizePending() const { return mResizePending; }

    // Makes the device and the swap chain on the window, takes the back
    // buffer and a render-target view on it; false when the device or the
    // swap chain could not be made.
    static bool CreateDeviceAndSwapChain(HWND window);
    // Releases whichever of the process-wide objects exist.
    static void ReleaseDeviceObjects();

    static ID3D10Device* GetDevice();
    static IDXGISwapChain* GetSwapChain();
    static ID3D10Texture2D* GetBackBuffer();
    static ID3D10RenderTargetView* GetBackBufferView();

    // Tests put a device of their own in place of the layer's entry point
    // (null: the layer's again).
    static void SetCreateFunction(KESPD3D10CreateFunc create);

private:
    bool mResizePending = false;
};
