// A stop signal that comes early in the start-up, before the script state
// exists, still interrupts the script that then holds on to Lua. Each case
// runs in a child process of its own: the handlers and the noted signal are
// the process's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <lua.hpp>

#include "kesp-host/KESPHostSignals.h"

namespace {

// The child's exit code: 0 when the loop was interrupted by the signal, 1
// when it ran its 3 seconds out, 2 for any other end.
int RunLoopAfterAnEarlySignal() {
    KESPInstallSignalHandlers();
    raise(SIGINT);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    usleep(300 * 1000);  // past the grace a script gets to end by itself
    KESPSetInterruptibleState(L);
    const int status = luaL_dostring(L, "local t0 = os.clock() while os.clock() - t0 < 3 do end");
    const char* error = status != 0 ? lua_tostring(L, -1) : nullptr;
    if (status == 0) return 1;
    return error && std::strstr(error, "interrupted by signal 2") ? 0 : 2;
}

TEST(HostSignals, ASignalBeforeTheScriptStateExistsInterruptsTheScriptThatRunsNext) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(RunLoopAfterAnEarlySignal());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the loop ran to its end; 2: another error";
}

}  // namespace
