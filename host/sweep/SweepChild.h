// The sweep's child process, a worker: the host's start-up with a window,
// then, from the game's start script, the calls of one class after another
// as the parent hands them out, each call announced to the parent before it
// runs (so that a crash names it) and each under a time limit. Start-up is
// most of a small class's time under the sanitizers, so a worker is not
// started per class.
//
// Lines on the report descriptor (3), one per event:
//   CLASS <name> <kind> <rows>   one published class (at start-up)
//   NEXT                         ready for a class
//   CALL <n> <what>              call n of the class is about to run
//   FIND <n> <what>              call n ended in a finding the child saw itself
//   NOTE <text>                  what the report lists without failing
//   ALARM                        the current call is past its wall-clock limit
//   STARTED <seconds>            start-up took that processor time
//   DONE <calls> <seconds>       the class is finished, in that processor time
//   EXIT                         the context has ended
// Lines on the job descriptor (4), from the parent:
//   SWEEP <from> <name>          sweep a class, from call <from> on
//   END                          end the context and exit
#pragma once

#include <string>

struct SweepChildOptions {
    bool longMode = false;   // more combinations
    double callSeconds = 3;  // the time limit of one call
};

constexpr int kSweepReportFd = 3;
constexpr int kSweepJobFd = 4;

int SweepChildMain(const SweepChildOptions& options, const char* program);
