// The library's failure reports turned into script errors and engine
// assertion reports during frame steps (RUDOImGuiRecovery.h).
#include "rudo-debugui/RUDOImGuiRecovery.h"

#include <lua.hpp>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "jb-core/jb_assert.h"
#include "jb-core/jb_format.h"

namespace {

struct RecoveryThread {
    RUDOImGuiRecovery::Landing* innermost = nullptr;
    int frameSteps = 0;  // open frame steps
    bool abandoned = false;
    char check[256] = {};
};

thread_local RecoveryThread tRecovery;

}  // namespace

namespace RUDOImGuiRecovery {

Landing::Landing() : previous(tRecovery.innermost) { tRecovery.innermost = this; }

Landing::~Landing() { tRecovery.innermost = previous; }

void Refused(lua_State* L, const char* binding) {
    luaL_error(L, "%s: the library refused the call (%s)", binding, tRecovery.check);
    std::abort();  // luaL_error does not return
}

void BeginFrameStep() {
    if (tRecovery.frameSteps++ == 0) tRecovery.abandoned = false;
}

bool EndFrameStep() {
    const bool abandoned = tRecovery.abandoned;
    if (--tRecovery.frameSteps == 0) tRecovery.abandoned = false;
    return abandoned;
}

bool StepAbandoned() { return tRecovery.abandoned; }

}  // namespace RUDOImGuiRecovery

// The C library's assertion report, which the packaged library's checks
// call. The same report and abort as the C library's outside frame steps.
extern "C" void __assert_fail(const char* assertion, const char* file, unsigned int line,
                              const char* function) noexcept {
    RecoveryThread& t = tRecovery;
    if (t.frameSteps > 0) {
        if (t.innermost) {
            std::snprintf(t.check, sizeof t.check, "%s", assertion);
            jb_core_printf("Assertion (%s) failed in function %s, %s (%d)\n", assertion, function, file,
                           static_cast<int>(line));
            t.abandoned = true;
            longjmp(t.innermost->buf, 1);
        }
        jb_assert_failed(assertion, function, file, static_cast<int>(line));
    }
    std::fprintf(stderr, "%s: %s:%u: %s: Assertion `%s' failed.\n", program_invocation_short_name, file, line, function,
                 assertion);
    std::abort();
}
