// SIGINT and SIGTERM end the host through its own shutdown, also while a
// script is stuck in a loop.
//
// The handler only notes the signal and, when a script has held the Lua
// state for a while since, interrupts it through a debug hook: the script
// fails with "interrupted by signal N", the start-up or the step goes on,
// and the next event pump turns the noted signal into a quit request (the
// simulation's stop, as a closed window does). A loop that the virtual
// machine has compiled to machine code never calls the hook, nor does
// engine code that does not return: a second signal therefore ends the
// process at once, and so does the first when neither the pump nor the
// hook has met it within 3 seconds (SIGALRM is the host's for that).
//
// Threads: the handler runs on whichever thread the signal lands on; the
// rest on the thread that owns Lua at that moment (the pump's).
#pragma once

struct lua_State;

// Installs the handlers and tells SDL to leave the two signals alone (call
// before SDL starts).
void KESPInstallSignalHandlers();
// The state a stuck script is interrupted in; null when there is none.
void KESPSetInterruptibleState(lua_State* L);
// The stop signal received (0: none). Taking it removes the pending
// interruption; later calls answer the same number.
int KESPTakeStopSignal();
int KESPGetStopSignal();
// True once the hook has interrupted a script (its error is the stop's).
bool KESPScriptInterrupted();
// Takes a stop signal and, the first time one is there, asks the simulation
// to stop (its stop listener runs) with the line "stop signal N: quitting".
// True when a stop signal came. The event pump and the start-up call it.
bool KESPQuitOnStopSignal();
