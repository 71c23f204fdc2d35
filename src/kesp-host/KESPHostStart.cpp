// Program entry and start-up: the command line, the start-up sequence, the
// graphics adapter, the packaged and development start-ups.
//
// Sections: command line; the adapter; start-up; the
// packaged start-up; the development start-up; entry.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "kesp-host/KESPSDLHelper.h"
#include "kesp-host/KESPHostJoysticks.h"
#include "kesp-host/KESPHostSignals.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaMemory.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-online/RUDOOnlineModule.h"

namespace {

KESPHostArgs gArgs;

void SetEnvironment(const char* key, const char* value) { SetEnvironmentValue(RUDOEnvironment::Get(), key, value); }

void RaiseHostWindow() {
    if (KESPSDLAdapter* adapter = KESPGetHostAdapter()) adapter->RaiseWindow();
}

// A start-up failure: one line on standard error (the log, on standard
// output, has the details), so that whoever started the host sees it.
void ReportStartError(const std::string& text) { std::fprintf(stderr, "error: %s\n", text.c_str()); }

std::string WorkingDirectory() {
    char cwd[2048];
    std::string path = YUTReadWorkingDirectory(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Loads and calls a script; false (with the error on standard error) when
// either fails.
bool RunStartScript(const char* path) {
    if (YUTLoadFuncFromPath(path) != 0) {
        ReportStartError(std::string("the start script ") + path + " could not be loaded: " + YUTGetLastError());
        return false;
    }
    return true;
}

bool ReportCallFailure(const char* what, int result) {
    if (result == 0) return true;
    // A stop signal that interrupted the script is a stop, not a failure.
    if (KESPScriptInterrupted()) {
        jb_printf("%s stopped: %s\n", what, YUTGetLastError());
        return false;
    }
    // The error is often only the consequence: a call refused a line before
    // returned nothing, and the script failed on that nil.
    std::string text = std::string(what) + " failed: " + YUTGetLastError();
    const std::string& refusal = JBLog::Current()->GetLastRefusal();
    if (!refusal.empty()) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        text += "\n  the last refused call before it: " + refusal;
    }
    ReportStartError(text);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Command line

const char* const kKESPHostUsage =
    "usage: rudo_host [options]\n"
    "Starts the game in content/game below the folder it is started from.\n"
    "  --gfx NAME, --gfx=NAME  the graphics backend: dx10 (the default) or dx11, Direct3D 10 over\n"
    "                          OpenGL 3.3; gl or metal, OpenGL 3\n"
    "  --no_more_pelquor       RUDOEnvironment.DEBUG_ENABLED is \"1\" when the game starts\n"
    "  --log                   no effect in this start-up\n"
    "  --help                  this list\n";

namespace {

// The backend code of a --gfx value; -1 for a value outside the table.
int HostBackendCode(const char* value) {
    if (std::strcmp(value, "dx11") == 0 || std::strcmp(value, "dx10") == 0) return KESP_HOST_BACKEND_DX10;
    if (std::strcmp(value, "metal") == 0) return KESP_HOST_BACKEND_METAL;
    if (std::strcmp(value, "gl") == 0) return KESP_HOST_BACKEND_GL3;
    return -1;
}

}  // namespace

bool ParseHostArgs(int argc, char** argv, KESPHostArgs& args, std::string* refused) {
    if (argc < 2 || !argv) return true;
    const bool strict = refused != nullptr;
    auto refuse = [refused](const std::string& why) {
        *refused = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        if (std::strcmp(a, "--no_more_pelquor") == 0) {
            args.debug = true;
        } else if (std::strcmp(a, "--log") == 0) {
            args.log = true;
        } else if (std::strcmp(a, "--help") == 0) {
            args.help = true;
        } else if (std::strcmp(a, "--gfx") == 0 || std::strncmp(a, "--gfx=", 6) == 0) {
            const char* value = a[5] == '=' ? a + 6 : nullptr;
            if (!value && i + 1 < argc) value = argv[++i];
            if (!value || !*value) {
                if (strict) return refuse("--gfx needs a value: dx10, dx11, metal or gl");
                continue;
            }
            const int code = HostBackendCode(value);
            if (code >= 0) args.backend = code;
            else if (strict)
                return refuse(std::string("unknown --gfx value ") + value + ", not dx10, dx11, metal or gl");
        } else if (strict) {
            return refuse(std::string(a[0] == '-' ? "unknown option " : "unexpected argument ") + a);
        }
    }
    return true;
}

KESPHostArgs& KESPGetHostArgs() { return gArgs; }

// ---------------------------------------------------------------------------
// The adapter

bool SelectGraphicsAdapter(int backend) {
    int adapterKind = KESP_BACKEND_METAL;
    if (backend == KESP_HOST_BACKEND_DX10) {
        jb_printf("graphics backend: DX10\n");
        adapterKind = KESP_BACKEND_DX10;
    } else if (backend == KESP_HOST_BACKEND_GL3) {
        jb_printf("graphics backend: GL\n");
        adapterKind = KESP_BACKEND_GL;
    } else {
        jb_printf("fallback to GL3 backend \n");
    }
    jb_printf("initialize Adapter \n");
    KESPSetHostAdapter(KESPSelectGraphicsAdapter(adapterKind));
    KESPSetWindowThread();
    KESPRegisterHostEvents();
    return true;
}

// ---------------------------------------------------------------------------
// Start-up

void KESPDeclareHostInputDevices() {
    // Device 0 is the keyboard and mouse; devices 1-8 are for joysticks.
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

bool HostInit(int argc, char** argv, bool packaged) {
    HostInitContext(argc, argv);
    return packaged ? StartInBundle() : StartOutsideBundle(argc, argv);
}

void HostInitContext(int argc, char** argv) {
    ParseHostArgs(argc, argv, gArgs);
    YUTInitApp();
    YUTModulesAppInitialize();
    KESPModulesAppInitialize();
    YUTNewContext();
    // From here a stop signal may interrupt a script that holds on to Lua.
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive())
        KESPSetInterruptibleState(runtime->GetMainState().GetLuaState());
    SelectGraphicsAdapter(gArgs.backend);
    KESPSDLAdapter* adapter = KESPGetHostAdapter();
    if (adapter) adapter->AfterContextInit();
    jb_printf("Init RUDO context \n");
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();

    KESPHostCreateJoystickManager();
    RUDORegisterLuaClass<KESPSDLHelper>();
    if (KESPSDLHelper* helper = KESPSDLHelper::Affirm()) helper->SetAdapter(adapter);

    YUTSetRenderManagerFlag(false);
    YUTSetInputConfigurationName("SDL");

    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) YUTSetDisplaySize(mode.w, mode.h);
    // The screen's horizontal pixels per inch; nothing is stored when the
    // display does not know its physical size.
    float hdpi = 0.0f;
    if (SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) == 0 && hdpi > 0.0f) YUTSetDisplayDpi(static_cast<int>(hdpi));

    KESPDeclareHostInputDevices();

    KESPHostStartJoysticks();
    KESPInstallHostCallbacks();
}

// ---------------------------------------------------------------------------
// The packaged start-up

bool StartInBundle() {
    jb_printf("Starting in bundle\n");
    // "STEAM_IS_ONLINE" says what the online services binding reports: set
    // only when its platform started (RUDO_ONLINE_SERVICES_DIR names its
    // folder), so a game never takes a platform that is absent for online.
    if (KESPSteamworksStart()) SetEnvironment("STEAM_IS_ONLINE", "online");
    const char* bundled = "content/game";
    const std::string launchedIn = WorkingDirectory();
    // A game folder reached through a link (the run command links its
    // scratch folder's content/game to the game) is entered by its own path,
    // so that every path the game meets names the game's folder.
    char real[PATH_MAX];
    const bool entered = YUTChangeWorkingDirectory(realpath(bundled, real) ? real : bundled) == 0;
    const std::string cwd = WorkingDirectory();
    char read[2048];
    if (!YUTReadWorkingDirectory(read, sizeof read)) read[0] = 0;
    jb_printf("starting in: %s\n", read);
    jb_printf("bundled path: %s\n", bundled);
    if (!entered) {
        jb_printf("no game folder.\n");
        ReportStartError(std::string("no game folder: ") + launchedIn + "/" + bundled +
                         " does not exist (the host starts the game in content/game below the folder it is "
                         "started from)");
        return false;
    }
    if (!JBFileSys::CheckFileExists("_system.g")) {
        jb_printf("no system package.\n");
        ReportStartError("no system package: " + cwd + "/_system.g does not exist");
        return false;
    }
    if (YUTMountArchive("_system", "_system.g") != 0) {
        jb_printf("failed to mount system package.\n");
        ReportStartError("the system package " + cwd + "/_system.g could not be mounted (not an archive?)");
        return false;
    }
    if (gArgs.debug) SetEnvironment("DEBUG_ENABLED", "1");
    if (gArgs.log) jb_printf("--log: no effect in the packaged start-up\n");
    if (!RunStartScript("_system/main_package.lua")) return false;
    jb_printf("launching main.lua\n");
    JBLog::Current()->SetLastRefusal(std::string());
    bool ran = ReportCallFailure("the start script", YUTCallMain());
    jb_printf("launched start script\n");
    if (!ran) return false;
    RaiseHostWindow();
    return true;
}

// ---------------------------------------------------------------------------
// The development start-up

int RunCommandLineChunk(const char* programName, const char* scriptName, int argc, char** argv, int index, int* next) {
    if (index + 2 < argc && argv[index + 1] &&
        (std::strcmp(argv[index + 1], "-a") == 0 || std::strcmp(argv[index + 1], "-p") == 0)) {
        bool asParameters = argv[index + 1][1] == 'p';
        *next = index + 2;
        return YUTCallMainWithArgLine(programName, scriptName, argv[index + 2], asParameters);
    }
    *next = index;
    return YUTCallMain();
}

bool StartOutsideBundle(int argc, char** argv) {
    jb_printf("Starting outside bundle\n");
    if (gArgs.debug) SetEnvironment("DEBUG_ENABLED", "1");
    if (gArgs.log) SetEnvironment("LOG_ENABLED", "1");
    bool ok = true;
    if (JBFileSys::CheckFileExists("user_config.lua") && YUTLoadFuncFromPath("user_config.lua") == 0)
        ok = ReportCallFailure("user_config.lua", YUTCallMain()) && ok;

    jb_printf("YUTModulesParseArgs\n");
    const char* program = argc > 0 && argv ? argv[0] : "";
    bool ranChunk = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        if (std::strcmp(a, "--gfx") == 0) {
            if (i + 1 < argc) ++i;
        } else if (std::strcmp(a, "--debug") == 0) {
        } else if (std::strcmp(a, "--steam") == 0) {
            KESPSteamworksStart();
        } else if (std::strcmp(a, "-s") == 0) {
            if (i + 1 >= argc) continue;
            const char* source = argv[++i];
            ranChunk = true;
            if (YUTLoadFuncFromText(source, std::strlen(source), "argv") != 0) {
                ReportStartError(std::string("the -s chunk could not be loaded: ") + YUTGetLastError());
                ok = false;
            }
            ok = ReportCallFailure("the -s chunk", RunCommandLineChunk(program, nullptr, argc, argv, i, &i)) && ok;
        } else if (std::strcmp(a, "-f") == 0) {
            if (i + 1 >= argc) continue;
            const char* path = argv[++i];
            ranChunk = true;
            ok = RunStartScript(path) && ok;
            ok = ReportCallFailure(path, RunCommandLineChunk(program, path, argc, argv, i, &i)) && ok;
        } else if (a[0] == '-') {
        } else {
            ok = RunStartScript(a) && ok;
            ok = ReportCallFailure(a, YUTCallMainWithArgArray(program, a, argc - i - 1, argv + i + 1, false)) && ok;
            jb_printf("SDL_RaiseWindow\n");
            RaiseHostWindow();
            return ok;
        }
    }
    // "entry" is the start script when the command line named none.
    if (YUTLoadFuncFromPath("entry") == 0) {
        ok = ReportCallFailure("entry", YUTCallMain()) && ok;
    } else if (!ranChunk) {
        ReportStartError(std::string("no start script: ") + YUTGetLastError());
        ok = false;
    }
    jb_printf("SDL_RaiseWindow\n");
    RaiseHostWindow();
    return ok;
}

// ---------------------------------------------------------------------------
// Entry

int HostMain(int argc, char** argv, bool packaged) {
    KESPNoteThreadsAtStart();
    // Before any thread starts: the memory a step's objects leave at its
    // collection stays in the heap for the next step's.
    RUDOKeepFreedMemory();
    // Progress lines reach a log file or pipe as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The packaged host takes nothing but its options: anything else is
    // refused before anything starts, not passed over.
    if (packaged) {
        KESPHostArgs args;
        std::string refused;
        if (!ParseHostArgs(argc, argv, args, &refused)) {
            std::fprintf(stderr, "error: %s (--help lists the options)\n", refused.c_str());
            return 1;
        }
        if (args.help) {
            std::fputs(kKESPHostUsage, stdout);
            return 0;
        }
    }
    KESPInstallSignalHandlers();
    const bool started = HostInit(argc, argv, packaged);
    KESPSDLAdapter* adapter = KESPGetHostAdapter();
    // A stop signal while the game started (also one that interrupted a loop
    // of main.lua's top level) ends it through the normal shutdown, as in
    // the main loops: the stop listener runs, then the context is freed.
    const bool stopped = KESPQuitOnStopSignal();
    if (!adapter || !adapter->GetWindow()) {
        jb_printf("NO Window created, quit\n");
        // No loop ran to end the context: its log file is closed and its
        // singletons deleted here, as a loop would.
        KESPEndHostContext();
    } else if (!started || stopped) {
        // A game that failed to start, or was stopped while it started, does
        // not run on half set up.
        KESPEndHostContext();
    } else if (YUTChooseRenderLoop()) {
        RunMainLoopAsync();
    } else {
        RunMainLoopNormal();
    }
    KESPHostShutdown();
    jb_printf("bye!!\n");
    if (int signal = KESPGetStopSignal()) return 128 + signal;
    return started ? 0 : 1;
}
