// Where the packaged library's failure reports go. Its build turns every
// failed check into the C library's assertion report, which ends the
// process; this area's definition of that report (RUDOImGuiRecovery.cpp)
// keeps the process alive while a frame step of a debug interface prop runs
// on the calling thread:
//
//   - inside a binding's library call (a Landing open): the engine's
//     assertion report is printed, the call is abandoned and the binding
//     raises a script error naming itself and the failed check; the frame
//     step is marked abandoned;
//   - elsewhere in the frame step: it becomes an engine assertion report
//     (jb_assert_failed), which returns to the frame step's recovery point.
//
// Outside frame steps it reports and aborts as the C library's own does.
//
//     RUDOImGuiRecovery::Landing landing;                 // in the binding itself
//     if (setjmp(landing.buf) != 0) RUDOImGuiRecovery::Refused(L, "Begin");
//     ... the library call ...
#pragma once

#include <csetjmp>

struct lua_State;

namespace RUDOImGuiRecovery {

// The innermost landing of the calling thread while it lives; restores the
// one before it when destroyed (also when a script error unwinds past it).
struct Landing {
    jmp_buf buf;
    Landing* previous;
    Landing();
    ~Landing();
    Landing(const Landing&) = delete;
    Landing& operator=(const Landing&) = delete;
};

// Raises the script error of a refused call: "<binding>: the library
// refused the call (<failed check>)".
[[noreturn]] void Refused(lua_State* L, const char* binding);

// Opens and closes a frame step on the calling thread; the close answers
// whether a library call of the step was refused.
void BeginFrameStep();
bool EndFrameStep();
// True once a library call of the open frame step was refused.
bool StepAbandoned();

}  // namespace RUDOImGuiRecovery
