// RUDOTrace: the script tracer, a per-context singleton scripts reach as
// "RUDOTrace". Once started, a debug hook on the virtual machine sees every
// call, return and line event of every coroutine: it keeps the total traced
// time (the time spent inside the hook itself excluded), can echo each event
// to standard output, and records per function how often it returned and
// how long it ran, for the timing report. Script face: RUDOTraceLua.cpp; the
// hook itself: RUDOTraceHook.cpp.
//
// The virtual machine sends no return event for a tail call (the caller's
// frame is simply taken over) nor for a C function, and none for the frames
// an error unwinds. So each frame keeps its place in the stack, and every
// event closes the frames it shows to be over: a call closes those at or
// above its own place, a return those above the returning function's, and
// a line event those above the function running the line (so a C function
// is closed at the first line its caller runs after it). Each call is
// counted once, however its frame ended.
//
// There is no stop: once started, tracing lasts as long as the machine.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanStack.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct RUDOFuncTraceStackFrame {
    const void* function = nullptr;
    double totalAtCall = 0;  // the traced total when the call began
    // Where the frame sits in its thread's stack (slots from the bottom):
    // deeper calls sit higher, and a tail call takes its caller's place.
    int32_t depth = 0;
    void* record = nullptr;  // the function's RUDOTrace::FunctionRecord
};

class RUDOTrace : public JBContextClass<RUDOTrace, RUDOLuaObject> {
public:
    struct FunctionRecord {
        int32_t count = 0;
        double time = 0;  // seconds
        std::string name, nameWhat, what, source, shortSource;
        int32_t lineDefined = 0, lastLineDefined = 0;
        // The name is taken from the first call that is no tail call: the
        // machine names a tail-called function after the call its frame
        // took over.
        bool named = false;
    };
    struct ThreadRecord {
        const void* thread = nullptr;  // null until first used
        double leftAt = 0;             // the traced total when the thread was last left
        JBLeanStack<RUDOFuncTraceStackFrame, 64> frames;
    };
    enum Event { CALL, RETURN, LINE };

    RUDO_LUA_SINGLETON_CLASS(RUDOTrace)
    RUDOTrace() { JB_RTTI_INIT(RUDOLuaObject); }

    // Installs the hook on the runtime's machine (once) and starts recording.
    void Start();
    bool IsStarted() const { return mStarted; }
    void SetVerbose(bool on) { mVerbose = on; }
    bool IsVerbose() const { return mVerbose; }
    void SetRecording(bool on) { mRecording = on; }
    bool IsRecording() const { return mRecording; }

    // "trace time: %fms" and one line per function that returned, longest first.
    void ReportTrace();
    double GetTotalTime() const { return mTotal; }
    const std::map<const void*, FunctionRecord>& GetFunctions() const { return mFunctions; }

    // --- the hook's steps (RUDOTraceHook.cpp) ---------------------------------------
    // Clock and echo: the time since the last exit joins the total.
    void EnterHook(double now) { mTotal += now - mLastExit; }
    void LeaveHook(double now) { mLastExit = now; }
    // The recorder: switches threads; false when the event is to be
    // ignored (a thread met for the first time, or recording off).
    bool SwitchThread(const void* thread, double* exclude);
    // A call of `function` whose frame sits at `depth`: closes the frames it
    // takes the place of and opens its own. Returns the function's record,
    // with *isNew when it has just been made (for the caller to fill) and
    // *tail when the call took over a Lua function's frame.
    FunctionRecord* RecordCall(double exclude, const void* function, int32_t depth, bool* isNew, bool* tail);
    // A return of `function` from `depth`: closes the frames above it, then
    // its own (when its call was seen).
    void RecordReturn(double exclude, const void* function, int32_t depth);
    // A line run by the function whose frame sits at `depth`: closes the
    // frames above it.
    void RecordLine(double exclude, int32_t depth);
    // Frames open on a thread's stack (0 for a thread never seen).
    uint64_t GetOpenFrames(const void* thread) const;

    static double Now();

private:
    void CloseTop(double exclude);

    std::map<const void*, FunctionRecord> mFunctions;
    std::map<const void*, ThreadRecord> mThreads;
    bool mStarted = false;
    bool mRecording = false;
    double mTotal = 0;
    double mLastExit = 0;
    const void* mLastThread = nullptr;
    ThreadRecord* mLastThreadRecord = nullptr;
    bool mVerbose = false;
};
