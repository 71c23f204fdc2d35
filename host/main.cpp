// Program entry of the desktop host.
//
// Start-up: parse the command line, initialise the process and the engine
// context through the host interface, then start the bundled content: the
// working directory becomes "content/game", the system package "_system.g"
// is mounted at "_system", and "_system/main_package.lua" is loaded and
// called. There is no window yet: after the start script the simulation is
// stepped for the number of frames asked for (--frames, default none) or
// until a script requests quit, and the program ends.
//
// Options: --gfx <dx11|dx10|metal|gl> (accepted; no graphics backend yet),
// --log <file> (log to a file), --no_more_pelquor (debug: DEBUG_ENABLED = "1"),
// --frames <n>. A value that is missing keeps the default.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
};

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
    SetUpInput();

    int result = StartInBundle(options);
    for (long frame = 0; frame < options.frames && YUTIsSimRunning(); ++frame) YUTUpdateSim();

    if (RUDOLogMgr* log = RUDOLogMgr::Get()) log->CloseFile();
    YUTFreeContext(context);
    return result == 0 ? 0 : 1;
}
