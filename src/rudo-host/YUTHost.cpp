// The host interface.
//
// Sections: process and context; files; script loading and calling;
// module initialisation; simulation and rendering; window callbacks.
#include "rudo-host/YUTHost.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDeviceGL.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-files/RUDOFileSystem.h"
#include "rudo-host/RUDOEnvironment.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-host/YUTContext.h"
#include "rudo-host/YUTCoreClasses.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOCoroutine.h"
#include "rudo-sim/RUDOEaseType.h"
#include "rudo-sim/RUDOMatrix.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-sim/RUDOPinTransform.h"
#include "rudo-sim/RUDOScriptNode.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-sim/RUDOTimer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/debug/RUDOTestMgr.h"
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/sample/RUDOSampleClasses.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-task/RUDOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

// Plain functions through which a host program drives the engine: create a context, load a Lua
// script, call it, then step the simulation and draw. The managers behind them are looked up
// through Get or GetActive on each call, so a context has to exist first, and the simulation and
// render calls quietly do nothing until YUTAffirmSimManagers has run. A load compiles text into
// the context's mMainFunction, and a call takes that function out again, so each successful load
// serves one call. Failures in loading or calling return -1, and most also leave a message for
// YUTGetLastError.
#define HOST_LOG(...) RUDOLogMgr::LogF(static_cast<lua_State*>(nullptr), LOG_ERROR, __VA_ARGS__)

// Watches the Lua state of each new context before any class registers.
void (*gLuaOpenedHook)(lua_State*) = nullptr;

RUDOSim* Sim() { return RUDOSim::Get(); }

}  // namespace

// ---------------------------------------------------------------------------
// Process and context

void YUTInitApp() {
    // The seed has a resolution of one second, so two processes started within the same second get
    // the same rand() sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    JBLog::InstallContextHook();
    jb_vfs_init();
    // File-system errors go through the log like every other report, so the
    // level filter and the log file apply to them too.
    jb_vfs_set_log_func([](const char* text) { RUDOLogMgr::LogF(nullptr, LOG_ERROR, "%s", text); });
}

// One hook serves the whole process, not one per context. YUTNewContext calls it, so it must be
// set before the context it should watch is created; null turns it off.
void YUTSetLuaOpenedHook(void (*hook)(lua_State*)) { gLuaOpenedHook = hook; }

// The order matters: the Lua state has to be open before the hook can see it, and the hook runs
// before the core classes are published so that it meets a state without them. The calls after
// Create name no context and work on the current one.
JBContext* YUTNewContext() {
    JBContext* context = JBContextMgr::Create();
    JBGfxDeviceMgr::Affirm();
    YUTContext::Affirm();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    RUDOTrace::Affirm();
    RUDOLogMgr::Affirm();
    RUDOTestMgr::Affirm();
    RUDOFooMgr::Affirm();  // created with the context; its class is never registered
    if (runtime) {
        {
            // The inner block ends the life of this scoped state before the standard libraries are
            // opened.
            RUDOScopedLuaState opened;
            runtime->Open(opened);
        }
        runtime->OpenStandardLibs();
    }
    RUDOEnvironment::Affirm();
    // Without a runtime L is null. The hook is then skipped, while the core registration still
    // runs and has to cope with a null state.
    lua_State* L = runtime ? runtime->GetMainState().GetLuaState() : nullptr;
    if (gLuaOpenedHook && L) gLuaOpenedHook(L);
    YUTRegisterCoreLuaClasses(L);
    if (RUDOEnvironment* environment = RUDOEnvironment::Get()) environment->DetectEnvironment();
    JBGfxDeviceGL::Affirm();
    if (JBGfxDeviceMgr* devices = JBGfxDeviceMgr::Get()) devices->SelectDevice("GL");
    return context;
}

// The context is made current first because RUDOLuaRuntime::Get finds the runtime through the
// current context. Lua is closed while the other objects of the context still exist, and only then
// is the context deleted. Afterwards no context is current, whichever one was before; a null
// argument has just that effect.
void YUTFreeContext(JBContext* context) {
    JBContextMgr::SetCurrent(context);
    if (!context) return;
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get()) runtime->Close();
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

JBContext* YUTCurrentContext() { return JBContextMgr::GetCurrent(); }

// ---------------------------------------------------------------------------
// Files

char* YUTReadWorkingDirectory(char* buffer, size_t size) { return jb_getcwd(buffer, size); }

int YUTChangeWorkingDirectory(const char* path) { return jb_chdir(path); }

// Returns the file system's own non-zero code on failure, not a fixed -1, so callers should test
// against 0.
int YUTMountArchive(const char* virtualPath, const char* archivePath) {
    int result = jb_mount_virtual(virtualPath, archivePath);
    if (result != 0) {
        HOST_LOG("Error mounting %s at path %s\n", archivePath ? archivePath : "(null)",
                 virtualPath ? virtualPath : "(null)");
        return result;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Script loading and calling

namespace {

// Both loaders call this before anything can fail, so a failed load leaves nothing to call instead
// of the previous script.
void EmptyMain() {
    if (YUTContext* ctx = YUTContext::Get()) ctx->mMainFunction.Clear();
}

// Only overwrites: a later success does not reset the text. Without a context the message is
// dropped.
void NoteError(const std::string& text) {
    if (YUTContext* ctx = YUTContext::Get()) ctx->mLastError = text;
}

// The message handler of the host's calls: notes the error's text, then
// hands over to the runtime's handler, which reports it with a traceback.
int NotingErrorHandler(lua_State* L) {
    // Only strings and numbers are taken as text, so an error raised with a table, as in
    // error({}), is noted with the fixed message below.
    const char* text = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER ? lua_tostring(L, 1) : nullptr;
    NoteError(text ? text : "(error without a message)");
    return RUDOLuaState::GetErrorHandler()(L);
}

// The function below its nArgs arguments called as DebugCall does it, with
// the error noted.
int CallNoted(RUDOLuaState& state, int nArgs) {
    lua_State* L = state;
    // The index of the function itself. With a function and 2 arguments on an otherwise empty
    // stack, the top is 3 and base is 1; inserting the handler there moves the function to 2 and
    // the arguments to 3 and 4, and base then names the handler for lua_pcall.
    int base = lua_gettop(L) - nArgs;
    lua_pushcfunction(L, &NotingErrorHandler);
    lua_insert(L, base);
    int status = lua_pcall(L, nArgs, 0, base);
    if (status == 0) {
        lua_remove(L, base);
        return 0;
    }
    // Lua does not run the message handler for a memory error, so the note has to be made here.
    if (status == LUA_ERRMEM) NoteError("not enough memory");
    state.LogErrors(LOG_ERROR, nullptr, status);
    lua_remove(L, base);
    return -1;
}

}  // namespace

int YUTCompileMain(RUDODataBuffer& buffer, const char* chunkName, bool isText) {
    if (!isText) buffer.Inflate(-15);  // the outcome does not matter: a failure keeps the bytes
    uint8_t* bytes = nullptr;
    size_t size = 0;
    buffer.Lock(&bytes, &size);
    // Releases the lock on every return below. The bytes are read in place until lua_pushlstring
    // has copied them.
    struct Unlocker {
        RUDODataBuffer& b;
        ~Unlocker() { b.Unlock(); }
    } unlocker{buffer};
    if (size == 0) {
        NoteError(std::string(chunkName ? chunkName : "?") + ": the script is empty");
        return -1;
    }

    // Trailing zero bytes are not part of the script: a buffer of 5 bytes holding "x=1" and two
    // zeros gives length 3. At least one byte is kept.
    size_t length = size;
    while (length > 1 && bytes[length - 1] == 0) --length;

    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    YUTContext* ctx = YUTContext::Get();
    if (!runtime || !ctx) return -1;

    // Precompiled chunks are never run: the virtual machine does not verify
    // them, and a crafted one can corrupt memory.
    if (bytes[0] == 0x1b) {
        // This test comes after Inflate, so a compressed binary chunk is refused as well. The
        // first byte is the one that opens Lua's precompiled format, which loadstring would
        // otherwise accept.
        std::string text = std::string(chunkName ? chunkName : "?") +
                           ": attempt to load a binary chunk (only text scripts are loaded)";
        NoteError(text);
        HOST_LOG("Error loading script:\n");
        HOST_LOG("%s\n", text.c_str());
        return -1;
    }

    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    lua_getfield(L, LUA_GLOBALSINDEX, "loadstring");
    if (lua_type(L, -1) != LUA_TFUNCTION) HOST_LOG("Missing global Lua function 'loadstring'\n");
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes), length);
    int args = 1;
    // The name is passed only when there is one; otherwise loadstring picks its own default chunk
    // name.
    if (chunkName) {
        lua_pushstring(L, chunkName);
        ++args;
    }
    // Two results are always requested. Success gives the function and a nil filler, a syntax
    // error gives nil and the message, so a string on top means failure and the function is
    // otherwise at -2.
    if (state.DebugCall(args, 2) != 0) {
        NoteError(std::string(chunkName ? chunkName : "?") + ": the compiler failed");
        return -1;
    }
    if (lua_type(L, -1) == LUA_TSTRING) {
        NoteError(lua_tostring(L, -1));
        HOST_LOG("Error loading script:\n");
        HOST_LOG("%s\n", lua_tostring(L, -1));
        return -1;
    }
    ctx->mMainFunction.SetRef(state, -2);
    return 0;
}

// Moves the main function onto the Lua stack and empties the reference, so a second call without a
// new load ends in the error below. From here on the stack alone keeps the function alive.
int YUTPushMain(RUDOLuaState& state) {
    YUTContext* ctx = YUTContext::Get();
    if (ctx && !ctx->mMainFunction.IsEmpty()) {
        if (ctx->mMainFunction.PushRef(state)) {
            ctx->mMainFunction.Clear();
            return 0;
        }
        // Drops the value a failed PushRef left, so the caller's stack is as it was.
        lua_pop(state, 1);
    }
    NoteError("no script was loaded to call");
    HOST_LOG("Missing function to call; use YUTLoadFunc* to load a function\n");
    return -1;
}

// The file is taken as text, so it is not inflated, and its path doubles as the chunk name in
// Lua's messages.
int YUTLoadFuncFromPath(const char* path) {
    EmptyMain();
    if (!path || !JBFileSys::CheckFileExists(path)) {
        NoteError(std::string("could not find the file ") + (path ? path : "(null)"));
        HOST_LOG("Could not find file %s \n", path ? path : "(null)");
        return -1;
    }
    RUDODataBuffer buffer;
    if (!buffer.Load(path)) {
        NoteError(std::string("could not read the file ") + path);
        return -1;
    }
    return YUTCompileMain(buffer, path, true);
}

// Pass isText as false for data that may be compressed; YUTCompileMain then tries to inflate it
// first.
int YUTLoadFuncFromMemory(const void* data, size_t size, const char* chunkName, bool isText) {
    EmptyMain();
    RUDODataBuffer buffer;
    buffer.Load(data, size);
    return YUTCompileMain(buffer, chunkName, isText);
}

int YUTLoadFuncFromText(const char* text, size_t size, const char* chunkName) {
    return YUTLoadFuncFromMemory(text, size, chunkName, true);
}

// Results of the script are discarded; the return value only tells whether it ran to its end (0)
// or not (-1).
int YUTCallMain() {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return -1;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (YUTPushMain(state) != 0) return -1;
    return CallNoted(state, 0);
}

// Hands the values over in one of two ways. For "a" and "b", asParameters calls the script with
// ("a", "b"); otherwise they are stored in the argument table at 1 and 2 and the script is called
// without arguments.
int YUTCallMainWithArgArray(const char* programName, const char* scriptName, int count, char** values,
                            bool asParameters) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return -1;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    if (YUTPushMain(state) != 0) return -1;
    state.PushArgTable(programName, scriptName, asParameters);
    // A negative count or a null array means no arguments, not an error.
    if (count < 0 || !values) count = 0;
    for (int i = 0; i < count; ++i) {
        if (asParameters) {
            state.Push(static_cast<const char*>(values[i]));
        } else {
            lua_pushnumber(L, i + 1);
            state.Push(static_cast<const char*>(values[i]));
            lua_settable(L, -3);
        }
    }
    // The table must go before the call: with 0 arguments CallNoted takes the top value as the
    // function.
    if (!asParameters) lua_pop(L, 1);
    return CallNoted(state, asParameters ? count : 0);
}

// The pointer reaches into the context's string, so copy the text if it must outlive the next
// failure or the context.
const char* YUTGetLastError() {
    YUTContext* ctx = YUTContext::Get();
    return ctx ? ctx->mLastError.c_str() : "";
}

// Splits the line in place by writing zeros over blanks, so it must be writable and stay alive
// during the call. Quotes have no special meaning. In "a  b" both spaces become zeros and the
// words point at a and b.
int YUTCallMainWithArgLine(const char* programName, const char* scriptName, char* line, bool asParameters) {
    std::vector<char*> words;
    if (line) {
        char* p = line;
        while (*p) {
            while (*p == ' ' || *p == '\t') *p++ = 0;
            // Reached when the line ends in blanks or holds nothing else; without it an empty word
            // would be added.
            if (!*p) break;
            words.push_back(p);
            while (*p && *p != ' ' && *p != '\t') ++p;
        }
    }
    return YUTCallMainWithArgArray(programName, scriptName, static_cast<int>(words.size()), words.data(), asParameters);
}

// ---------------------------------------------------------------------------
// The simulation's managers

static void YUTPublishMainThreadTasks();
static void YUTFlushRenderGroup();
static void YUTCaptureDebugLines();

void YUTAffirmSimManagers() {
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOGfxMgr::Affirm();
    RUDOImageFormatMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOMaterialMgr::Affirm();
    RUDOInputMgr::Affirm();
    RUDOSim::Affirm();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    // The hooks take no arguments, so each one finds its manager anew when the render manager
    // calls it.
    render->mPublishTasks = YUTPublishMainThreadTasks;
    render->mFlushRenderGroup = YUTFlushRenderGroup;
    render->mCaptureDebugLines = YUTCaptureDebugLines;
}

// ---------------------------------------------------------------------------
// Simulation and rendering

void YUTUpdateSim() {
    if (RUDOSim* sim = Sim()) sim->UpdateSimulation();
}

// The render-state hand-over and the frame are the render manager's; the
// node manager's render group and the main-thread task subscriber, which
// live in later areas, are handed to it as hooks at context start.
static void YUTPublishMainThreadTasks() { RUDOMainThreadTaskSubscriber::Drain(); }
static void YUTFlushRenderGroup() {
    if (RUDONodeMgr* nodes = RUDONodeMgr::Get()) nodes->SyncRenderGroup();
}
// YUTAffirmSimManagers does not create the debug line manager, so when none exists nothing is
// captured.
static void YUTCaptureDebugLines() {
    if (RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get()) lines->CaptureRenderState();
}

void YUTSyncRenderState() {
    if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->SyncRenderState();
}

void YUTRender() {
    if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->Render();
}

void YUTDetectGraphicsContext() {
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->OnContextDetected();
}

// Gives 0.0 when there is no render manager, so check before dividing by it.
double YUTGetRenderFrameRate() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render ? static_cast<double>(render->mFrameRate) : 0.0;
}

bool YUTIsRenderAsync() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->mAsync == 1;
}

bool YUTChooseRenderLoop() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->ChooseLoop();
}

void YUTSetRenderManagerFlag(bool value) {
    if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->SetAsync(value);
}

bool YUTIsRenderSkipped() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->mSkipRendering == 1;
}

bool YUTIsSimRunning() {
    RUDOSim* sim = Sim();
    return sim && sim->mRunning == 1;
}

void YUTRequestQuit() {
    if (RUDOSim* sim = Sim()) sim->RequestStop();
}

void YUTSetFocus(bool gained) {
    if (RUDOSim* sim = Sim()) sim->SetFocus(gained);
}

// The buffer is resized only when a dimension differs, but the resize listener is called every
// time, even for an unchanged size or when there is no default frame buffer.
void YUTResizeView(int width, int height) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOFrameBuffer* fb = gfx->GetDefaultFrameBuffer();
    if (fb && (fb->mBufferWidth != static_cast<uint32_t>(width) || fb->mBufferHeight != static_cast<uint32_t>(height)))
        gfx->SetBufferSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (gfx->PushListener(RUDOGfxMgr::EVENT_RESIZE, state)) {
        state.Push(width);
        state.Push(height);
        // An error in the listener does not pass through CallNoted, so it is not noted for
        // YUTGetLastError and does not reach the caller.
        state.DebugCall(2, 0);
    }
}

// The value goes into the environment of the current context, so it is lost when set before
// YUTNewContext and must be set again for each new context.
void YUTSetDisplayDpi(int dpi) {
    if (RUDOEnvironment* environment = RUDOEnvironment::Get()) environment->SetValueInt("screenDpi", dpi);
}

void YUTSetDisplaySize(int width, int height) {
    if (RUDOEnvironment* environment = RUDOEnvironment::Get()) {
        environment->SetValueInt("horizontalResolution", width);
        environment->SetValueInt("verticalResolution", height);
    }
}

// ---------------------------------------------------------------------------
// Window callbacks

#define YUT_CALLBACK_SETTER(Name, Field, Signature)      \
    void Name(Signature callback) {                      \
        if (RUDOSim* sim = Sim()) sim->Field = callback; \
    }

using VoidFn = void (*)();
using OpenWindowFn = void (*)(const char*, int, int);
using RectFn = void (*)(int, int, int, int);
using ClipReadFn = void (*)(char*, int);
using ClipWriteFn = void (*)(const char*);
using BoolFn = void (*)(bool);

// Each setter stores its pointer in the simulation object, so it must be called after
// YUTAffirmSimManagers; a callback set earlier is dropped without a report.
YUT_CALLBACK_SETTER(YUTSetEnterFullscreenCallback, mEnterFullscreen, VoidFn)
YUT_CALLBACK_SETTER(YUTSetExitFullscreenCallback, mExitFullscreen, VoidFn)
YUT_CALLBACK_SETTER(YUTSetOpenWindowCallback, mOpenWindow, OpenWindowFn)
YUT_CALLBACK_SETTER(YUTSetRaiseWindowCallback, mRaiseWindow, VoidFn)
YUT_CALLBACK_SETTER(YUTSetTextInputRectCallback, mTextInputRect, RectFn)
YUT_CALLBACK_SETTER(YUTSetShowCursorCallback, mShowCursor, VoidFn)
YUT_CALLBACK_SETTER(YUTSetHideCursorCallback, mHideCursor, VoidFn)
YUT_CALLBACK_SETTER(YUTSetClipboardReadCallback, mClipboardRead, ClipReadFn)
YUT_CALLBACK_SETTER(YUTSetClipboardWriteCallback, mClipboardWrite, ClipWriteFn)
YUT_CALLBACK_SETTER(YUTSetRelativeMouseCallback, mRelativeMouse, BoolFn)
YUT_CALLBACK_SETTER(YUTSetStartTextInputCallback, mStartTextInput, VoidFn)
YUT_CALLBACK_SETTER(YUTSetStopTextInputCallback, mStopTextInput, VoidFn)
