// Test driver: creates a context through the host interface and runs a
// sequence of host-interface actions given on the command line, printing
// "RESULT <action> <code>" after each, so tests can drive the engine the way
// the desktop host and a game script do.
//
//   rudo-host_driver [action args...]...
//     run <file>            load and call a Lua file
//     load <file>           YUTLoadFuncFromPath
//     call                  YUTCallMain
//     text <source>         YUTLoadFuncFromText
//     memory <file>         YUTLoadFuncFromMemory of the file's bytes, not text (deflated)
//     argline <line>        YUTCallMainWithArgLine("prog", "script", line, false)
//     argparams <a> <b>     YUTCallMainWithArgArray("prog", "script", 2, {a, b}, true)
//     cd <dir>              YUTChangeWorkingDirectory
//     mount <virt> <arch>   YUTMountArchive
//     size <w> <h>          YUTSetDisplaySize
//     dpi <n>               YUTSetDisplayDpi
//     resize <w> <h>        YUTResizeView
//     focus <0|1>           YUTSetFocus
//     quit                  YUTRequestQuit
//     update <n>            YUTUpdateSim n times
//
// The driver also offers two small classes to scripts: "RUDOTestEmitter", an
// instance event source whose "emit(id, ...)" fires its listener from native
// code with self and the extra arguments (and whose "failInside()" throws
// from its body, as a failing library call does), and "RUDOTestLiveCount()", the
// runtime's count of live engine objects, and "RUDOTestDrainTasks", the
// frame's drain of the main-thread task subscriber.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOTask.h"

namespace {

class RUDOTestEmitter : public virtual RUDOInstanceEventSource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTestEmitter)
    RUDOTestEmitter() { JB_RTTI_INIT(RUDOInstanceEventSource); }
};

// emit(self, id, ...): the listener gets (self, ...); answers whether one ran.
// failInside(self): a body whose library call fails (std::bad_alloc).
RUDO_LUA_FACE(RUDOTestEmitter) {
    face.Methods({
        {"failInside", "U", [](RUDOTestEmitter&, RUDOLuaCall&) { throw std::bad_alloc(); }},
        {"emit", "UN",
         [](RUDOTestEmitter& self, RUDOLuaCall& call) {
             lua_State* L = call;
             uint32_t id = call.Next(0u);
             int extra = call.GetTop() - 2;
             RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
             bool called = false;
             if (runtime) {
                 RUDOScopedLuaState scoped;
                 runtime->GetScopedState(scoped);
                 if (self.PushListenerAndSelf(id, scoped)) {
                     for (int i = 0; i < extra; ++i) {
                         lua_pushvalue(L, 3 + i);
                         if (scoped.GetLuaState() != L) lua_xmove(L, scoped, 1);
                     }
                     scoped.DebugCall(1 + extra, 0);
                     called = true;
                 }
             }
             call.Return(called);
         }},
    });
}

int LiveCount(lua_State* L) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    lua_pushnumber(L, runtime ? static_cast<lua_Number>(runtime->GetLiveObjectCount()) : -1);
    return 1;
}

// RUDOTestDrainTasks([timeout seconds]): publishes the main-thread task
// subscriber (as the frame's drain does) until a task has been published or
// the time is up; returns how many were published. The default, five
// minutes, only a hang reaches on a busy machine; a short time is for
// checking that nothing comes.
int DrainTasks(lua_State* L) {
    const double timeout = lua_type(L, 1) == LUA_TNUMBER ? lua_tonumber(L, 1) : 300.0;
    uint32_t published = 0;
    for (double waited = 0; published == 0 && waited <= timeout; waited += 0.002) {
        published = RUDOMainThreadTaskSubscriber::Drain();
        if (!published) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    lua_pushnumber(L, published);
    return 1;
}

std::vector<uint8_t> ReadAll(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path, "rb");
    if (!f) return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// Window callbacks that report what they were called with.
void Say(const char* text) {
    std::printf("CALLBACK %s\n", text);
    std::fflush(stdout);
}
void InstallCallbacks() {
    YUTSetEnterFullscreenCallback([] { Say("enterFullscreen"); });
    YUTSetExitFullscreenCallback([] { Say("exitFullscreen"); });
    YUTSetOpenWindowCallback(
        [](const char* title, int w, int h) { std::printf("CALLBACK openWindow %s %d %d\n", title, w, h); });
    YUTSetRaiseWindowCallback([] { Say("raiseWindow"); });
    YUTSetTextInputRectCallback(
        [](int a, int b, int c, int d) { std::printf("CALLBACK textInputRect %d %d %d %d\n", a, b, c, d); });
    YUTSetShowCursorCallback([] { Say("showCursor"); });
    YUTSetHideCursorCallback([] { Say("hideCursor"); });
    YUTSetClipboardReadCallback([](char* buffer, int size) { std::snprintf(buffer, size, "clip:%d", size); });
    YUTSetClipboardWriteCallback([](const char* text) { std::printf("CALLBACK setClipboard %s\n", text); });
    YUTSetRelativeMouseCallback([](bool on) { std::printf("CALLBACK relativeMouse %d\n", on ? 1 : 0); });
    YUTSetStartTextInputCallback([] { Say("startTextInput"); });
    YUTSetStopTextInputCallback(nullptr);
}

void Result(const char* action, long code) {
    std::printf("RESULT %s %ld\n", action, code);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    YUTInitApp();
    YUTModulesAppInitialize();
    KESPModulesAppInitialize();
    JBContext* context = YUTNewContext();
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();
    RUDORegisterLuaClass<RUDOTestEmitter>();
    InstallCallbacks();
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) {
        lua_State* L = runtime->GetMainState().GetLuaState();
        lua_pushcfunction(L, &LiveCount);
        lua_setfield(L, LUA_GLOBALSINDEX, "RUDOTestLiveCount");
        lua_pushcfunction(L, &DrainTasks);
        lua_setfield(L, LUA_GLOBALSINDEX, "RUDOTestDrainTasks");
    }

    int failures = 0;
    auto need = [&](int i, int n) {
        if (i + n >= argc) {
            std::fprintf(stderr, "driver: %s needs %d argument(s)\n", argv[i], n);
            std::exit(2);
        }
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long rc = 0;
        if (a == "run") {
            need(i, 1);
            rc = YUTLoadFuncFromPath(argv[++i]);
            if (rc == 0) rc = YUTCallMain();
        } else if (a == "load") {
            need(i, 1);
            rc = YUTLoadFuncFromPath(argv[++i]);
        } else if (a == "call") {
            rc = YUTCallMain();
        } else if (a == "text") {
            need(i, 1);
            ++i;
            rc = YUTLoadFuncFromText(argv[i], std::strlen(argv[i]), "=text");
        } else if (a == "memory") {
            need(i, 1);
            std::vector<uint8_t> bytes = ReadAll(argv[++i]);
            rc = YUTLoadFuncFromMemory(bytes.data(), bytes.size(), "=memory", false);
        } else if (a == "argline") {
            need(i, 1);
            std::string line = argv[++i];
            rc = YUTCallMainWithArgLine("prog", "script", &line[0], false);
        } else if (a == "argparams") {
            need(i, 2);
            char* values[2] = {argv[i + 1], argv[i + 2]};
            i += 2;
            rc = YUTCallMainWithArgArray("prog", "script", 2, values, true);
        } else if (a == "cd") {
            need(i, 1);
            rc = YUTChangeWorkingDirectory(argv[++i]);
        } else if (a == "mount") {
            need(i, 2);
            rc = YUTMountArchive(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (a == "size") {
            need(i, 2);
            YUTSetDisplaySize(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            i += 2;
        } else if (a == "dpi") {
            need(i, 1);
            YUTSetDisplayDpi(std::atoi(argv[++i]));
        } else if (a == "resize") {
            need(i, 2);
            YUTResizeView(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            i += 2;
        } else if (a == "focus") {
            need(i, 1);
            YUTSetFocus(std::atoi(argv[++i]) != 0);
        } else if (a == "quit") {
            YUTRequestQuit();
            rc = YUTIsSimRunning() ? 1 : 0;
        } else if (a == "update") {
            need(i, 1);
            int n = std::atoi(argv[++i]);
            for (int k = 0; k < n; ++k) YUTUpdateSim();
        } else {
            std::fprintf(stderr, "driver: unknown action %s\n", a.c_str());
            return 2;
        }
        if (rc != 0) ++failures;
        Result(a.c_str(), rc);
    }

    YUTFreeContext(context);
    std::printf("DRIVER DONE failures=%d\n", failures);
    return failures == 0 ? 0 : 1;
}
