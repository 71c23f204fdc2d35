// The sweep's parent: lists the published classes (from a child), then runs
// one child per class, several at once, reads what each announces, and turns
// every way a child can end badly into a finding on the call it was making:
// a signal, a sanitizer report, an allocation over the limit, the wall-clock
// alarm, silence past the watchdog. A child that ended early is started again
// after the call that ended it, so every call is made.
#pragma once

#include <string>
#include <vector>

struct SweepRunOptions {
    bool longMode = false;
    int jobs = 2;
    double callSeconds = 3;
    std::vector<std::string> classes;  // empty: every published class
    std::string systemPackage;         // _system.g, copied into each child's game folder
    std::string program;               // this program, started as the children
    std::string keepLogs;              // a folder for the logs of children that ended badly
    int slowest = 0;                   // print the time of the slowest classes
    int maxRestarts = 12;              // children of one class that may end badly before it is left
    double durationSeconds = 0;        // > 0: stop then, and sweep again in another order while time is left
};

// Runs the sweep and prints its report; the exit code: 0 with no finding.
int SweepRun(const SweepRunOptions& options);
