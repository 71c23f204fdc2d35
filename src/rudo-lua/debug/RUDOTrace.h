// RUDOTrace: the script tracer, a per-context singleton scripts reach as
// "RUDOTrace". Once started, a debug hook on the virtual machine sees every
// call, return and line event of every coroutine: it keeps the total traced
// time (the time spent inside the hook itself excluded), can echo each event
// to standard output, and records per function how often it returned and
// how long it ran, for the timing report. Script face: RUDOTraceLua.cpp; the
// hook itself: RUDOTraceHook.cpp.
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
};

class RUDOTrace : public JBContextClass<RUDOTrace, RUDOLuaObject> {
public:
    struct FunctionRecord {
        int32_t count = 0;
        double time = 0;  // seconds
        std::string name, nameWhat, what, source, shortSource;
        int32_t lineDefined = 0, lastLineDefined = 0;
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
    void RecordCall(double exclude, const void* function);
    // The record of the returning function (null when the thread's stack is
    // empty); *isNew when it has just been made, for the caller to fill.
    FunctionRecord* RecordReturn(double exclude, const void* function, bool* isNew);

    static double Now();

private:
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
