// The compile server: a child process forked early in the start-up, while
// the process is still small (before the window and its graphics driver
// are loaded), that sets the compiler up at once, in parallel with the
// rest of the start-up, and then runs each compile it is sent apart
// (D3DCompileApart), in a process of its own forked from the server: a
// compile keeps its isolation, and each costs the fork of a small process
// instead of the game's.
//
//     D3DCompileServerStart(SetUp, Compile, D3DCompileLimits());  // once, early
//     D3DCompileApartResult answer;
//     if (!D3DCompileServerRun(hlsl, vertex, answer)) { /* compile here */ }
//
// When the server cannot be reached (never started, ended, stopped
// answering) a run answers false and the caller compiles by itself; a
// server that stopped answering is stopped and not used again.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "d3d10/D3DCompileApart.h"

using D3DCompileWork = bool (*)(const std::string& source, bool vertex, std::string& text);

// A source and whether it is a vertex shader's.
using D3DCompileSource = std::pair<std::string, bool>;

// Forks the server (once per process; later calls do nothing). `setUp`
// runs in the server before anything else (or, with `setUpNow` false,
// before its first compile: a start-up that needs none pays for none, and
// the fork still happens early, never later from a game whose threads may
// hold locks the child would wait on for good); then the server compiles the
// sources `ahead` (those a game is known to ask for soon) and keeps their
// answers for the requests that name them; each other request runs
// `compile` apart within `limits`. The game waits for each answer with no
// deadline; only a server that stands still (D3DCompileWatch.h), compiles
// included, a minute longer than a compile may is stopped.
void D3DCompileServerStart(void (*setUp)(), D3DCompileWork compile, const D3DCompileLimits& limits,
                           const std::vector<D3DCompileSource>& ahead = {}, bool setUpNow = true);

// One compile through the server; false when the server gave no answer.
bool D3DCompileServerRun(const std::string& source, bool vertex, D3DCompileApartResult& out);

// Ends the server and waits for it, for the end of the program (nothing
// when none runs); later compiles run in the calling process.
void D3DCompileServerStop();
