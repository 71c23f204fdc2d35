// The desktop host program: its entry and start-up, the two main loops,
// the event pump and the window callbacks scripts reach through the
// simulation singleton.
//
//     int main(int argc, char** argv) { return HostMain(argc, argv, true); }
//
// HostMain parses the command line, starts the process, the context, the
// modules and SDL through the window adapter, runs the start script and
// then one main loop: the two-thread loop when the start script asked the
// render manager for asynchronous rendering, else the one-thread loop.
//
// Threads: everything here runs on the main thread, except the body of
// "Update Thread" (UpdateThreadMain) in the two-thread loop. The main
// thread owns the window: it is the render thread in the two-thread loop,
// and the event pump runs on it inside the hand-off while the update
// thread waits.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "rudo-modules/KESPModules.h"  // the studio modules' lists start-up and the loops call

class KESPSDLAdapter;

// --- command line -------------------------------------------------------------------
// Backend codes as the command line sets them.
enum { KESP_HOST_BACKEND_GL3 = 0, KESP_HOST_BACKEND_METAL = 2, KESP_HOST_BACKEND_DX10 = 4 };

struct KESPHostArgs {
    int backend = KESP_HOST_BACKEND_DX10;
    bool debug = false;  // --no_more_pelquor
    bool log = false;    // --log
    bool help = false;   // --help
};

// Fills args from the arguments after the program name ("--gfx NAME" and
// "--gfx=NAME" alike). With `refused` (the packaged host, which takes no
// other arguments) the first argument it does not take stops the parse: an
// unknown option, a "--gfx" without a value or with one outside the table,
// any other word; false then, with one line naming it in `refused`. Without
// it (the development start-up, whose own arguments follow) they are passed
// over.
bool ParseHostArgs(int argc, char** argv, KESPHostArgs& args, std::string* refused = nullptr);
// The options, as --help lists them.
extern const char* const kKESPHostUsage;
// The process's parsed command line.
KESPHostArgs& KESPGetHostArgs();

// --- entry and start-up ---------------------------------------------------------------
// The exit code: 0 after a clean run, 1 when the start-up failed (the
// reason on standard error), 128 + the signal when a stop signal ended it.
int HostMain(int argc, char** argv, bool packaged);
// The context, the adapter and the start script; false when the start-up
// failed (no game folder or system package, a start script that does not
// load or fails).
bool HostInit(int argc, char** argv, bool packaged);
// Everything before the start script: the context with every module and
// host class, SDL, the adapter, the input devices and the callbacks.
void HostInitContext(int argc, char** argv);
bool SelectGraphicsAdapter(int backend);
bool StartInBundle();
bool StartOutsideBundle(int argc, char** argv);
// Input device 0 (keyboard and mouse) and its sensors, devices 1-8 reserved.
void KESPDeclareHostInputDevices();
// Calls the loaded chunk (with the argument line after "-a" or "-p" when
// one follows); *next is the index of the last argument used. Returns the
// call's result.
int RunCommandLineChunk(const char* programName, const char* scriptName, int argc, char** argv, int index, int* next);


// The host's adapter: made by SelectGraphicsAdapter, kept for the process.
KESPSDLAdapter* KESPGetHostAdapter();
// Tests drive the pump and the callbacks with an adapter of their own.
void KESPSetHostAdapter(KESPSDLAdapter* adapter);

// --- main loops --------------------------------------------------------------------------
void RunMainLoopAsync();
void RunMainLoopNormal();
int RenderThreadMain(void* unused);
int UpdateThreadMain(void* unused);
// What both loops do at their end, every engine thread of the loop joined:
// the task queues' workers stopped (each runs what was pushed before) and
// their tasks not yet published dropped, the log file closed, the context
// freed.
void KESPEndHostContext();

// --- the end of the program ---------------------------------------------------------------
// After the loop (or a start-up that ran none), the context freed: task
// queue workers still there stopped, the compile server ended, the window
// and its GPU objects released, SDL shut down (its threads with it). A
// thread still running then is reported on standard error, named: nothing
// the engine started may run when the process exits.
void KESPHostShutdown();
// Notes the threads that run before the host starts anything (a sanitizer
// runtime's own), which the end does not count.
void KESPNoteThreadsAtStart();
// The names of the process's threads other than the calling one and those
// noted at the start.
std::vector<std::string> KESPOtherThreadNames();

// --- event pump and window callbacks --------------------------------------------------------
// The host's own user events: SDL's first ten registered numbers.
enum : Uint32 {
    KESP_EVENT_SHOW_CURSOR = 0x8000,
    KESP_EVENT_HIDE_CURSOR = 0x8001,
    KESP_EVENT_RELATIVE_MOUSE_ON = 0x8002,
    KESP_EVENT_RELATIVE_MOUSE_OFF = 0x8003,
    KESP_EVENT_START_TEXT_INPUT = 0x8004,
    KESP_EVENT_STOP_TEXT_INPUT = 0x8005,
    KESP_EVENT_ENTER_FULLSCREEN = 0x8006,
    KESP_EVENT_EXIT_FULLSCREEN = 0x8007,
    KESP_EVENT_RESIZE_WINDOW = 0x8008,
    // Window work asked for on another thread than the window's (X11 is not
    // thread-safe); the event's code says which.
    KESP_EVENT_WINDOW_THREAD = 0x8009,
};
constexpr int kKESPHostUserEventCount = 10;

// Registers the ten user events; false when SDL did not hand out 0x8000 on.
bool KESPRegisterHostEvents();
// Marks the calling thread as the window's (the main thread, at start-up).
void KESPSetWindowThread();

void PumpHostEvents();
void UpdateViewSize();
void KESPInstallHostCallbacks();

// The host callbacks (installed in the simulation singleton).
void KESPHostEnterFullscreen();
void KESPHostExitFullscreen();
void KESPHostShowCursor();
void KESPHostHideCursor();
void KESPHostOpenWindow(const char* title, int width, int height);
void KESPHostRaiseWindow();
void KESPHostTextInputRect(int left, int top, int right, int bottom);
void KESPHostReadClipboard(char* buffer, int size);
void KESPHostWriteClipboard(const char* text);
void KESPHostStartTextInput();
void KESPHostStopTextInput();
void KESPHostRelativeMouse(bool on);

// Host globals the pump keeps, for diagnostics and tests.
float KESPGetPixelScaleX();
float KESPGetPixelScaleY();
bool KESPGetRelativeMouseFlag();
