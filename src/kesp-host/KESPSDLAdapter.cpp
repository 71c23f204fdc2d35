// The window adapters.
//
// Sections: SDL start-up; the window; the OpenGL 3 adapter; choosing the
// adapter.
#include "kesp-host/KESPSDLAdapter.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "kesp-host/KESPSDLAdapterDX10.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLogMgr.h"

namespace {

// Null until KESPSelectGraphicsAdapter has run, and so is what KESPGetSDLAdapter returns until
// then.
KESPSDLAdapter* gAdapter = nullptr;

// Counts the terminating zero, so the joined text holds at most 4095 characters.
constexpr size_t kDisplayModesCapacity = 4096;

// Without a current environment the value is dropped, not kept for later.
void SetEnvironment(const char* key, const char* value) {
    if (RUDOEnvironment* environment = RUDOEnvironment::Get()) environment->SetValueString(key, value);
}

}  // namespace

// ---------------------------------------------------------------------------
// SDL start-up

void KESPSDLAdapter::Init() {
    SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_VERBOSE);
    // Override priority makes these hints win over environment variables of the same name. The two
    // touch hints keep SDL from turning mouse input into touch events and touches into mouse
    // events, so one press is not reported twice.
    SDL_SetHintWithPriority("SDL_MOUSE_RELATIVE_MODE_WARP", "1", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority("SDL_MOUSE_TOUCH_EVENTS", "0", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority("SDL_TOUCH_MOUSE_EVENTS", "0", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority("SDL_VIDEO_HIGHDPI_DISABLED", "1", SDL_HINT_OVERRIDE);
    jb_printf("SDL_INIT_VIDEO\n");
    // SDL counts references per subsystem, and video brings events up with it, so the later events
    // call just raises a count. The line printed before each step shows how far start-up got.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    jb_printf("SDL_INIT_TIMER\n");
    SDL_InitSubSystem(SDL_INIT_TIMER);
    jb_printf("SDL_INIT_EVENTS\n");
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    jb_printf("SDL_INIT_JOYSTICK\n");
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    jb_printf("SDL_Init_Done\n");
    // Needs the video subsystem running. The zeros stand if the query fails, and 0 by 0 is then
    // passed on.
    SDL_Rect bounds = {0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    YUTSetDisplaySize(bounds.w, bounds.h);
    SDL_SetHintWithPriority("SDL_MOUSE_RELATIVE_MODE_WARP", "1", SDL_HINT_OVERRIDE);
    // Comes last because the backend may set OpenGL attributes here, which SDL accepts only once
    // video is up.
    InitGraphics();
}

// ---------------------------------------------------------------------------
// The window

void KESPSDLAdapter::GetWindowSize(int* width, int* height) {
    int w = 0, h = 0;
    if (mWindow) SDL_GetWindowSize(mWindow, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void KESPSDLAdapter::GetDrawableSize(int* width, int* height) {
    // The drawable is counted in pixels, the window in window units: the two
    // differ on high-DPI displays.
    int w = 0, h = 0;
    if (mWindow) SDL_GetWindowSizeInPixels(mWindow, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// Appends whole lines only, so the text never ends in half a mode.
std::string KESPFormatDisplayModes(const std::vector<std::pair<int, int>>& modes) {
    std::string text;
    for (const auto& mode : modes) {
        // Two ints take at most 11 characters each, so with the star, the newline and the
        // terminator 25 bytes would do.
        char line[48];
        int n = std::snprintf(line, sizeof line, "%d*%d\n", mode.first, mode.second);
        // Skips the line rather than stopping, so a shorter one may still fit. With 4086
        // characters held, "1920*1080\n" gives 4086 + 10 + 1 = 4097 and is left out, while a
        // following "800*600\n" gives 4095 and goes in.
        if (n <= 0 || text.size() + static_cast<size_t>(n) + 1 > kDisplayModesCapacity) continue;
        text.append(line, static_cast<size_t>(n));
    }
    return text;
}

bool KESPSDLAdapter::OpenWindow(const char* title, int width, int height) {
    // Read before CreateWindow, which leaves mWindow set in both cases; afterwards a new window
    // could not be told from a resized one.
    bool existed = mWindow != nullptr;
    CreateWindow(title, width, height);
    if (!mWindow) {
        jb_printf("Could not create window: %s\n", SDL_GetError());
        return false;
    }
    if (existed) {
        // A resize keeps the old top left corner, so the window is centred again for its new size.
        SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        // SDL 2 may begin with text input switched on. It is stopped only for a new window, so a
        // later resize does not interrupt typing.
        SDL_StopTextInput();
    }
    int display = SDL_GetWindowDisplayIndex(mWindow);
    if (display < 0) display = 0;
    std::vector<std::pair<int, int>> list;
    // Negative on failure: the loop then does not run and an empty list is published.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0) list.emplace_back(mode.w, mode.h);
    }
    std::string modes = KESPFormatDisplayModes(list);
    SetEnvironment("displayModes", modes.c_str());
    SDL_DisplayMode current;
    // Stays empty when the current mode cannot be read, so the environment gets an empty value
    // rather than stale text.
    char line[48] = "";
    if (SDL_GetCurrentDisplayMode(display, &current) == 0)
        std::snprintf(line, sizeof line, "%d*%d\n", current.w, current.h);
    SetEnvironment("currentDisplayMode", line);
    return true;
}

int KESPSDLAdapter::RaiseWindow() {
    if (!mWindow) return 0;
    SDL_RaiseWindow(mWindow);
    return 1;
}

void KESPSDLAdapter::SetFullscreen(bool on) {
    if (!mWindow || !mFullscreenCapable) return;
    // The desktop variant covers the screen at its present resolution without switching the
    // display's mode; 0 goes back to a normal window.
    SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void KESPSDLAdapter::ReleaseWindow() {
    if (mWindow) SDL_DestroyWindow(mWindow);
    // Cleared so that a second call does nothing and the size queries answer 0, 0.
    mWindow = nullptr;
}

// ---------------------------------------------------------------------------
// The OpenGL 3 adapter

void KESPSDLAdapterGL3::InitGraphics() {
    JBGfxDeviceGL3::Affirm();
    if (JBGfxDeviceMgr* devices = JBGfxDeviceMgr::Get()) devices->SelectDevice("GL3");
    SetEnvironment("GraphicsAPI", "GL3");
    // Attributes affect only windows and contexts made later, so they must be set before
    // CreateWindow and InitRenderThread.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Every shader is written for "#version 330 core": a driver that gave
    // exactly 3.2 would refuse them all.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // Games test against the window's depth buffer on this backend (the
    // Direct3D 10 adapter asks for a window without one).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
}

void KESPSDLAdapterGL3::CreateWindow(const char* title, int width, int height) {
    if (mWindow) {
        // The same window is kept, so a context already made on it stays valid.
        SDL_SetWindowSize(mWindow, width, height);
        return;
    }
    // A player may resize the window: the drawable follows, and scripts hear of it
    // through the graphics manager's EVENT_RESIZE.
    mWindow = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
}

// Must run after CreateWindow and on the thread that draws, since the context becomes current on
// the calling thread.
void KESPSDLAdapterGL3::InitRenderThread() {
    if (!mWindow) return;
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) {
        RUDOLogMgr::LogF(nullptr, LOG_ERROR, "OPENGL ERROR: %s\n", SDL_GetError());
        return;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    SDL_GL_SetSwapInterval(1);
    // Needs the current context made above; a null answer is printed as empty text.
    const GLubyte* version = glGetString(GL_VERSION);
    jb_printf("OpenGL version: %s\n\n", version ? reinterpret_cast<const char*>(version) : "");
}

void KESPSDLAdapterGL3::Present() {
    if (mWindow) SDL_GL_SwapWindow(mWindow);
}

void KESPSDLAdapterGL3::ReleaseWindow() {
    if (mContext) {
        // Order matters: the context is detached, then deleted, and only then does the base class
        // destroy the window it was made for.
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
    }
    mContext = nullptr;
    KESPSDLAdapter::ReleaseWindow();
}

void KESPSDLAdapterGL3::GetDrawableSize(int* width, int* height) {
    int w = 0, h = 0;
    // Asks SDL's OpenGL side for the size in pixels, the unit viewports use.
    if (mWindow) SDL_GL_GetDrawableSize(mWindow, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// ---------------------------------------------------------------------------
// Choosing the adapter

KESPSDLAdapter* KESPSelectGraphicsAdapter(int backend) {
    if (gAdapter) return gAdapter;
    // Kept for the life of the process.
    if (backend == KESP_BACKEND_DX10) {
        gAdapter = new KESPSDLAdapterDX10();
    } else {
        gAdapter = new KESPSDLAdapterGL3();
    }
    // gAdapter is already set, so code reached from Init can find the adapter through
    // KESPGetSDLAdapter.
    gAdapter->Init();
    return gAdapter;
}

KESPSDLAdapter* KESPGetSDLAdapter() { return gAdapter; }
