// Program entry of the desktop host.
//
// Start-up: parse the command line, initialise the process and the engine
// context through the host interface, start SDL and the graphics device
// through the window adapter, then start the bundled content: the working
// directory becomes "content/game", the system package "_system.g" is
// mounted at "_system", and "_system/main_package.lua" is loaded and
// called. The start script opens the window ("RUDOSim.openWindow"); without
// one the program ends. Then one thread pumps window events, steps the
// simulation and renders a frame in turn, for the number of frames asked
// for (--frames) or until the window is closed or a script requests quit.
//
// Options: --gfx <dx11|dx10|metal|gl> (every backend draws through OpenGL 3
// here), --log <file> (log to a file), --no_more_pelquor (debug:
// DEBUG_ENABLED = "1"), --frames <n> (0: until quit), --clear-color RRGGBB
// (what frames are cleared to until layers draw). A value that is missing
// keeps the default.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL2/SDL.h>

#include "jb-vfs/JBVfsStdio.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "kesp-host/KESPSDLHelper.h"
#include "rudo-gfx/standin/RUDORenderMgr.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLogMgr.h"

#ifndef JB_BUILT_SYSTEM_PACKAGE
#define JB_BUILT_SYSTEM_PACKAGE ""
#endif

namespace {

struct Options {
    std::string gfx = "dx10";
    std::string logFile;
    bool debug = false;
    long frames = 0;
    std::string clearColor;
};

// The backend code of a --gfx value: Direct3D 10 unless OpenGL is named.
int BackendCode(const std::string& gfx) {
    if (gfx == "gl") return KESP_BACKEND_GL;
    if (gfx == "metal") return KESP_BACKEND_METAL;
    return KESP_BACKEND_DX10;
}

Options ParseCommandLine(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
        if (a == "--gfx") {
            if (hasValue) o.gfx = argv[++i];
        } else if (a == "--log") {
            if (hasValue) o.logFile = argv[++i];
        } else if (a == "--no_more_pelquor") {
            o.debug = true;
        } else if (a == "--frames") {
            if (hasValue) o.frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--clear-color") {
            if (hasValue) o.clearColor = argv[++i];
        }
    }
    return o;
}

bool IsFile(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The shipped layout keeps "_system.g" in the game folder; a development
// build keeps the package it built in its own tree.
const char* SystemPackagePath() {
    if (IsFile("_system.g")) return "_system.g";
    if (IsFile(JB_BUILT_SYSTEM_PACKAGE)) return JB_BUILT_SYSTEM_PACKAGE;
    return "_system.g";
}

// Input device 0 and its sensors, as the window's event pump will feed them.
void SetUpInput() {
    YUTSetInputConfigurationName("SDL");
    YUTReserveInputDevices(9);
    YUTSetInputDevice(0, "device");
    YUTReserveInputDeviceSensors(0, 9);
    YUTSetInputDeviceKeyboard(0, 0, "keyboard");
    YUTSetInputDevicePointer(0, 1, "pointerRelative");
    YUTSetInputDevicePointer(0, 2, "pointer");
    YUTSetInputDeviceButton(0, 3, "mouseLeft");
    YUTSetInputDeviceButton(0, 4, "mouseMiddle");
    YUTSetInputDeviceButton(0, 5, "mouseRight");
    YUTSetInputDeviceWheel(0, 6, "mouseWheel");
    YUTSetInputDeviceTouch(0, 8, "touch");
}

int StartInBundle(const Options& options) {
    if (YUTChangeWorkingDirectory("content/game") != 0) {
        std::fprintf(stderr, "rudo host: no content/game folder below the current directory\n");
        return -1;
    }
    YUTMountArchive("_system", SystemPackagePath());
    if (options.debug) SetEnvironmentValue(RUDOEnvironment::Get(), "DEBUG_ENABLED", "1");
    if (YUTLoadFuncFromPath("_system/main_package.lua") != 0) return -1;
    return YUTCallMain();
}

void SetClearColor(const std::string& hex) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (!render || hex.size() != 6) return;
    unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
    render->mClearColor[0] = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    render->mClearColor[1] = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    render->mClearColor[2] = static_cast<float>(rgb & 0xFF) / 255.0f;
    render->mClearColor[3] = 1.0f;
}

// The window callbacks scripts reach through the simulation singleton.
void OpenWindow(const char* title, int width, int height) {
    if (KESPSDLAdapter* adapter = KESPGetSDLAdapter()) adapter->OpenWindow(title, width, height);
}
void RaiseWindow() {
    if (KESPSDLAdapter* adapter = KESPGetSDLAdapter()) adapter->RaiseWindow();
}
void EnterFullscreen() {
    if (KESPSDLAdapter* adapter = KESPGetSDLAdapter()) adapter->SetFullscreen(true);
}
void ExitFullscreen() {
    if (KESPSDLAdapter* adapter = KESPGetSDLAdapter()) adapter->SetFullscreen(false);
}

void UpdateViewSize(KESPSDLAdapter* adapter) {
    int width = 0, height = 0;
    adapter->GetDrawableSize(&width, &height);
    YUTResizeView(width, height);
}

// Window events of one frame; false once the window was closed.
bool PumpEvents(KESPSDLAdapter* adapter) {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            YUTRequestQuit();
            open = false;
        } else if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    adapter->OnWindowResized();
                    UpdateViewSize(adapter);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: YUTSetFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: YUTSetFocus(false); break;
                default: break;
            }
        }
    }
    adapter->AfterEventPump();
    return open;
}

// Pumps, steps and renders one frame after another at about 60 frames a
// second (a swap that waits for the display sets the pace itself).
void RunFrames(KESPSDLAdapter* adapter, long frames) {
    const Uint32 period = 16;
    for (long frame = 0; frames <= 0 || frame < frames; ++frame) {
        Uint32 start = SDL_GetTicks();
        if (!PumpEvents(adapter) || !YUTIsSimRunning()) break;
        YUTUpdateSim();
        adapter->PrepareFrame();
        YUTRender();
        adapter->Present();
        Uint32 spent = SDL_GetTicks() - start;
        if (spent < period) SDL_Delay(period - spent);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseCommandLine(argc, argv);

    YUTInitApp();
    YUTModulesAppInitialize();
    JBContext* context = YUTNewContext();
    YUTModulesContextInitialize();
    if (!options.logFile.empty()) {
        if (RUDOLogMgr* log = RUDOLogMgr::Get()) log->OpenFile(options.logFile.c_str());
    }
    YUTSetRenderManagerFlag(false);
    SetClearColor(options.clearColor);

    int backend = BackendCode(options.gfx);
    jb_printf(backend == KESP_BACKEND_DX10 ? "graphics backend: DX10\n" : "graphics backend: GL\n");
    if (backend == KESP_BACKEND_METAL) jb_printf("fallback to GL3 backend \n");
    jb_printf("initialize Adapter \n");
    KESPSDLAdapter* adapter = KESPSelectGraphicsAdapter(backend);
    adapter->AfterContextInit();
    if (KESPSDLHelper* helper = KESPSDLHelper::Affirm()) helper->SetAdapter(adapter);
    RUDORegisterLuaClass<KESPSDLHelper>();
    YUTSetOpenWindowCallback(OpenWindow);
    YUTSetRaiseWindowCallback(RaiseWindow);
    YUTSetEnterFullscreenCallback(EnterFullscreen);
    YUTSetExitFullscreenCallback(ExitFullscreen);
    SetUpInput();

    int result = StartInBundle(options);
    if (result == 0 && !adapter->GetWindow()) {
        jb_printf("NO Window created, quit\n");
    } else if (result == 0) {
        adapter->RaiseWindow();
        adapter->InitRenderThread();
        YUTDetectGraphicsContext();
        UpdateViewSize(adapter);
        RunFrames(adapter, options.frames);
    }

    jb_printf("bye!!\n");
    if (RUDOLogMgr* log = RUDOLogMgr::Get()) log->CloseFile();
    YUTFreeContext(context);
    return result == 0 ? 0 : 1;
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the desktop libraries under SDL and OpenGL keep
// process-lifetime allocations that the leak checker would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2\n";
}
#endif
