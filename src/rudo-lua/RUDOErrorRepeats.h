// Script errors that repeat step after step: an error in a per-step callback
// recurs at every step, and printed each time, it scrolls its own cause
// away. The first report of an error is printed in full; the same report
// (message and traceback) again while it recurs in consecutive steps is
// only counted, and the count printed about once a second of simulation
// time ("main.lua:5: ... repeated 60 times"), and once more when the run
// ends (a step without it, or another error).
//
// Until the simulation has stepped (the start script, tools, tests that run
// chunks) every report is printed; the first step's error still begins a
// run.
#pragma once

#include <cstdint>
#include <string>

#include "jb-core/JBContext.h"

class RUDOErrorRepeats : public JBContextClass<RUDOErrorRepeats, RTTIBase> {
public:
    RUDOErrorRepeats() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(RUDOErrorRepeats)

    // Whether the report is to be printed now (false: counted as a repeat).
    bool Admit(const std::string& report);
    // After each simulation step, with the simulation time it reached.
    void NoteStep(double simTime);

    // Seconds of simulation time between two counts of one run.
    static constexpr double kCountInterval = 1.0;

private:
    void PrintCount();

    std::string mLast;      // the report of the present run; empty: none
    std::string mHeadline;  // its first line
    uint32_t mCount = 0;    // repeats not yet printed
    bool mStepping = false;
    bool mSeenThisStep = false;
    double mNow = 0;
    double mCountedAt = 0;
};
