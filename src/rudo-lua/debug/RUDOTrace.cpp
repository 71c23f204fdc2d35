/*
 * Keeps a stack of open frames per coroutine and turns the hook's events into counts and times per
 * function. SwitchThread has to run first: it selects the thread record that RecordCall,
 * RecordReturn and RecordLine work on, and yields the time to leave out for a thread that was
 * away. Those three end finished frames through CloseTop, which adds to the function records that
 * ReportTrace sorts and logs.
 */
#include "rudo-lua/debug/RUDOTrace.h"

#include <algorithm>
#include <vector>

#include "jb-util/JBDeviceTime.h"
#include "rudo-lua/RUDOLogReport.h"

double RUDOTrace::Now() { return JBDeviceTime::GetTimeInSeconds(); }

// Measures how long a resumed thread was away: left at a total of 2.0 and met again at 5.0, it
// gives an exclude of 3.0. Staying on the same thread gives 0.
bool RUDOTrace::SwitchThread(const void* thread, double* exclude) {
    if (!mRecording) return false;
    *exclude = 0;
    if (thread == mLastThread && mLastThreadRecord) return true;
    if (mLastThreadRecord) mLastThreadRecord->leftAt = mTotal;
    mLastThread = thread;
    ThreadRecord& record = mThreads[thread];
    // Map entries keep their address when others are inserted, so this pointer stays good across
    // later events.
    mLastThreadRecord = &record;
    if (!record.thread) {
        record.thread = thread;
        record.leftAt = mTotal;
        return false;
    }
    *exclude = mTotal - record.leftAt;
    return true;
}

// The caller makes sure that a thread is selected and its stack is not empty. The time added
// includes callees, since the span runs from call to close.
void RUDOTrace::CloseTop(double exclude) {
    RUDOFuncTraceStackFrame frame = mLastThreadRecord->frames.Pop();
    FunctionRecord* record = static_cast<FunctionRecord*>(frame.record);
    record->count += 1;
    record->time += mTotal - frame.totalAtCall - exclude;
}

RUDOTrace::FunctionRecord* RUDOTrace::RecordCall(double exclude, const void* function, int32_t depth, bool* isNew,
                                                 bool* tail) {
    *tail = false;
    if (!mLastThreadRecord) return nullptr;
    JBLeanStack<RUDOFuncTraceStackFrame, 64>& frames = mLastThreadRecord->frames;
    // Frames at or above this one's place are over: a C function that
    // returned, frames an error unwound, or the caller of a tail call.
    while (!frames.IsEmpty() && frames.Top().depth >= depth) {
        const FunctionRecord* closing = static_cast<const FunctionRecord*>(frames.Top().record);
        // Looked at before CloseTop pops the frame. A C function at the same depth has merely
        // returned without an event, so it is not taken for a tail call.
        if (frames.Top().depth == depth && closing && closing->what != "C") *tail = true;
        CloseTop(exclude);
    }
    auto found = mFunctions.find(function);
    *isNew = found == mFunctions.end();
    FunctionRecord* record = *isNew ? &mFunctions[function] : &found->second;
    RUDOFuncTraceStackFrame& frame = frames.Push();
    frame.function = function;
    frame.totalAtCall = mTotal;
    frame.depth = depth;
    frame.record = record;
    return record;
}

void RUDOTrace::RecordReturn(double exclude, const void* function, int32_t depth) {
    if (!mLastThreadRecord) return;
    JBLeanStack<RUDOFuncTraceStackFrame, 64>& frames = mLastThreadRecord->frames;
    while (!frames.IsEmpty() && frames.Top().depth > depth) CloseTop(exclude);
    // A function with variable arguments returns from above the place it
    // was called at; one whose call came before the tracer has no frame.
    if (!frames.IsEmpty() && frames.Top().function == function) CloseTop(exclude);
}

void RUDOTrace::RecordLine(double exclude, int32_t depth) {
    if (!mLastThreadRecord) return;
    JBLeanStack<RUDOFuncTraceStackFrame, 64>& frames = mLastThreadRecord->frames;
    while (!frames.IsEmpty() && frames.Top().depth > depth) CloseTop(exclude);
}

uint64_t RUDOTrace::GetOpenFrames(const void* thread) const {
    auto found = mThreads.find(thread);
    return found == mThreads.end() ? 0 : found->second.frames.Count();
}

void RUDOTrace::ReportTrace() {
    std::vector<const FunctionRecord*> records;
    double total = 0;
    for (auto& entry : mFunctions) {
        // A function that was called but has no closed frame yet has no time to show.
        if (entry.second.count == 0) continue;
        records.push_back(&entry.second);
        total += entry.second.time;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const FunctionRecord* a, const FunctionRecord* b) { return a->time > b->time; });
    RUDOLogReporter::LogF(nullptr, LOG_REPORT, "trace time: %fms\n", total * 1000.0);
    for (const FunctionRecord* r : records) {
        // The total sums times that include callees: if f runs 3 s, 1 s of it in g, the total is 4
        // s and the shares are 75% and 25%.
        double percent = total > 0 ? r->time / total * 100.0 : 0.0;
        RUDOLogReporter::LogF(nullptr, LOG_REPORT, "what:%s name:%s (%s) count:%d time:%3.2f%%\n", r->what.c_str(),
                              r->name.c_str(), r->nameWhat.c_str(), r->count, percent);
    }
}
