#include "rudo-lua/debug/RUDOTrace.h"

#include <algorithm>
#include <vector>

#include "jb-util/JBDeviceTime.h"
#include "rudo-lua/RUDOLogReport.h"

double RUDOTrace::Now() { return JBDeviceTime::GetTimeInSeconds(); }

bool RUDOTrace::SwitchThread(const void* thread, double* exclude) {
    if (!mRecording) return false;
    *exclude = 0;
    if (thread == mLastThread && mLastThreadRecord) return true;
    if (mLastThreadRecord) mLastThreadRecord->leftAt = mTotal;
    mLastThread = thread;
    ThreadRecord& record = mThreads[thread];
    mLastThreadRecord = &record;
    if (!record.thread) {
        record.thread = thread;
        record.leftAt = mTotal;
        return false;
    }
    *exclude = mTotal - record.leftAt;
    return true;
}

void RUDOTrace::RecordCall(double exclude, const void* function) {
    (void)exclude;
    if (!mLastThreadRecord) return;
    RUDOFuncTraceStackFrame& frame = mLastThreadRecord->frames.Push();
    frame.function = function;
    frame.totalAtCall = mTotal;
}

RUDOTrace::FunctionRecord* RUDOTrace::RecordReturn(double exclude, const void* function, bool* isNew) {
    if (!mLastThreadRecord || mLastThreadRecord->frames.IsEmpty()) return nullptr;
    RUDOFuncTraceStackFrame frame = mLastThreadRecord->frames.Pop();
    auto found = mFunctions.find(function);
    *isNew = found == mFunctions.end();
    FunctionRecord& record = *isNew ? mFunctions[function] : found->second;
    record.count += 1;
    record.time += mTotal - frame.totalAtCall - exclude;
    return &record;
}

void RUDOTrace::ReportTrace() {
    std::vector<const FunctionRecord*> records;
    double total = 0;
    for (auto& entry : mFunctions) {
        if (entry.second.count == 0) continue;
        records.push_back(&entry.second);
        total += entry.second.time;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const FunctionRecord* a, const FunctionRecord* b) { return a->time > b->time; });
    RUDOLogReporter::LogF(nullptr, LOG_REPORT, "trace time: %fms\n", total * 1000.0);
    for (const FunctionRecord* r : records) {
        double percent = total > 0 ? r->time / total * 100.0 : 0.0;
        RUDOLogReporter::LogF(nullptr, LOG_REPORT, "what:%s name:%s (%s) count:%d time:%3.2f%%\n", r->what.c_str(),
                              r->name.c_str(), r->nameWhat.c_str(), r->count, percent);
    }
}
