// The sweep's child process: the host's start-up with a window, then, from
// the game's start script, the calls of one class, each announced to the
// parent before it runs (so that a crash names it) and each under a time
// limit.
//
// Lines on the report descriptor (3), one per event:
//   CLASS <name> <kind> <rows>   (list mode) one published class
//   CALL <n> <what>              call n is about to run
//   FIND <n> <what>              call n ended in a finding the child saw itself
//   NOTE <text>                  what the report lists without failing
//   ALARM                        the current call is past its wall-clock limit
//   DONE <calls>                 the class is finished
#pragma once

#include <string>

struct SweepChildOptions {
    bool list = false;       // only list the published classes
    std::string className;   // the class to sweep
    long from = 0;           // the first call to make (after a restart)
    bool longMode = false;   // more combinations
    double callSeconds = 3;  // the time limit of one call
};

constexpr int kSweepReportFd = 3;

int SweepChildMain(const SweepChildOptions& options, const char* program);
