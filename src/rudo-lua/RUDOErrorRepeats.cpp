/*
 * Thins out script errors that recur at each simulation step. Admit compares a report with the
 * stored one and either lets it print or counts it; NoteStep then closes the step, ending the run
 * if Admit did not mark it. Both flush through PrintCount, which resets the count.
 */
#include "rudo-lua/RUDOErrorRepeats.h"

#include "rudo-lua/RUDOLogReport.h"

bool RUDOErrorRepeats::Admit(const std::string& report) {
    if (mStepping && !mLast.empty() && report == mLast) {
        ++mCount;
        mSeenThisStep = true;
        return false;
    }
    // Must come before mHeadline is replaced, because the pending count belongs to the previous
    // error.
    PrintCount();
    mLast = report;
    mHeadline = report.substr(0, report.find('\n'));
    mSeenThisStep = true;
    mCountedAt = mNow;
    return true;
}

void RUDOErrorRepeats::NoteStep(double simTime) {
    mStepping = true;
    mNow = simTime;
    if (mLast.empty()) return;
    if (!mSeenThisStep) {
        // The run is over: what it left uncounted is said now.
        PrintCount();
        mLast.clear();
        return;
    }
    mSeenThisStep = false;
    if (mCount > 0 && simTime - mCountedAt >= kCountInterval) {
        PrintCount();
        mCountedAt = simTime;
    }
}

void RUDOErrorRepeats::PrintCount() {
    if (mCount == 0) return;
    JBLog::Current()->LogF(LOG_ERROR, nullptr, "%s ... repeated %u times\n", mHeadline.c_str(), mCount);
    mCount = 0;
}
