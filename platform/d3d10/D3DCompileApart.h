// Runs one compile in a child process, so that a compiler library that
// crashes or hangs on a malformed source ends only that child: the caller
// gets the child's text back, or words saying how the child ended.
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

// Runs work in a forked child and reads its answer through a pipe; a child
// that has not answered after `seconds` is killed. The work writes its text
// into the string it is given and says whether it succeeded.
D3DCompileApartResult D3DCompileApart(const std::function<bool(std::string&)>& work, int seconds);
