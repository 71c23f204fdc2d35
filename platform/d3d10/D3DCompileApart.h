// Runs one compile in a child process, so that a compiler library that
// crashes or hangs on a malformed source ends only that child: the caller
// gets the child's text back, or words saying how the child ended.
//
// A hang is told from a slow compile by the processor time the child used,
// never by the wall clock: on a busy machine a compile may wait long for a
// processor, and it is no fault of the source.
#pragma once

#include <functional>
#include <string>

struct D3DCompileApartResult {
    // The work ran to its end in the child and handed its text back.
    bool finished = false;
    // The work's own answer (meaningful only when finished).
    bool ok = false;
    // The work's text when finished, otherwise how the child ended.
    std::string text;
};

// What ends a child before it answers. 0 for either: no such limit.
struct D3DCompileLimits {
    // Processor time the child may use: a real shader needs a fraction of
    // a second even in a sanitizer build, so a compile that used a minute
    // is taken as a hang.
    int cpuSeconds = 60;
    // How long the child may stand still (asleep, gaining no processor
    // time: stuck on a lock it inherited, not waiting for a processor)
    // before it is taken as stuck.
    int stillSeconds = 300;
};

// Runs work in a forked child and reads its answer through a pipe; a child
// over one of the limits is killed. The work writes its text into the
// string it is given and says whether it succeeded.
D3DCompileApartResult D3DCompileApart(const std::function<bool(std::string&)>& work,
                                      const D3DCompileLimits& limits = D3DCompileLimits());
