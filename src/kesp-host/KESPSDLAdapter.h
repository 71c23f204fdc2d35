// The window adapter: binds the one SDL window to one graphics backend.
//
// The host makes exactly one adapter at start-up and keeps it for the life
// of the process (KESPSelectGraphicsAdapter); start-up, the main loops, the
// event pump and the SDL helper reach it through KESPGetSDLAdapter. It
// starts SDL, creates the backend's device in the context and selects it,
// creates and resizes the window, prepares and presents frames on the
// render thread, and publishes display facts into the environment.
//
// Threads: Init, InitGraphics, AfterContextInit and the first CreateWindow
// run on the main thread during start-up; InitRenderThread, PrepareFrame,
// Present, later window changes and ReleaseWindow on the window thread (the
// main thread, which is the render thread in the two-thread loop).
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <utility>
#include <vector>

class KESPSDLAdapter {
public:
    KESPSDLAdapter() = default;
    KESPSDLAdapter(const KESPSDLAdapter&) = delete;
    KESPSDLAdapter& operator=(const KESPSDLAdapter&) = delete;

    virtual void Reserved() {}
    virtual void Present() {}
    virtual void PrepareFrame() {}
    virtual void InitGraphics() {}
    virtual void AfterContextInit() {}
    virtual void InitRenderThread() {}
    virtual void AfterEventPump() {}
    virtual void OnWindowResized() {}
    virtual void CreateWindow(const char* title, int width, int height) {}
    // The window's size (0, 0 without a window).
    virtual void GetWindowSize(int* width, int* height);
    // The size of the window's drawable in pixels (0, 0 without a window).
    virtual void GetDrawableSize(int* width, int* height);

    // SDL set-up, ending with InitGraphics.
    void Init();
    // Creates or resizes the window and publishes the display modes; false
    // when there is no window afterwards.
    bool OpenWindow(const char* title, int width, int height);
    // Raises the window and gives it input focus; 0 without a window.
    int RaiseWindow();
    // Fullscreen-desktop mode on or off (nothing without a window).
    void SetFullscreen(bool on);
    // The end of the program, on the window thread with the context freed:
    // the backend's GPU objects and its OpenGL context released, then the
    // window destroyed. Nothing draws afterwards.
    virtual void ReleaseWindow();

    SDL_Window* GetWindow() const { return mWindow; }

protected:
    SDL_Window* mWindow = nullptr;
    bool mFullscreenCapable = true;
};

// The OpenGL 3 adapter: an OpenGL 3.3 core context on the window.
class KESPSDLAdapterGL3 : public KESPSDLAdapter {
public:
    void Present() override;
    void InitGraphics() override;
    void InitRenderThread() override;
    void CreateWindow(const char* title, int width, int height) override;
    void GetDrawableSize(int* width, int* height) override;
    void ReleaseWindow() override;

    SDL_GLContext GetGLContext() const { return mContext; }

private:
    SDL_GLContext mContext = nullptr;
};

// Display modes as the environment holds them: "%d*%d\n" per mode, in the
// order given, within 4096 bytes (terminator included); a line that would
// not fit is left out.
std::string KESPFormatDisplayModes(const std::vector<std::pair<int, int>>& modes);

// Backend codes of the command line.
enum KESPGraphicsBackend { KESP_BACKEND_GL = 1, KESP_BACKEND_METAL = 2, KESP_BACKEND_DX10 = 4 };

// Makes the process's adapter for the backend (once; later calls return
// the first) and runs its Init: the Direct3D 10 adapter for
// KESP_BACKEND_DX10, the OpenGL 3 adapter for any other code.
KESPSDLAdapter* KESPSelectGraphicsAdapter(int backend);
KESPSDLAdapter* KESPGetSDLAdapter();
