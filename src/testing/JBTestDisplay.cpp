#include "testing/JBTestDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace jbtest {

namespace {

pid_t gServer = 0;

void StopServer() {
    if (gServer > 0) {
        kill(gServer, SIGTERM);
        waitpid(gServer, nullptr, 0);
        gServer = 0;
    }
}

// Software rendering with few threads, and swaps that do not wait for a
// vertical blank, so tests behave alike on every machine.
void SetRenderEnvironment() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("vblank_mode", "0", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
}

}  // namespace

bool EnsureDisplay(std::string* why) {
    static bool ready = false;
    static std::string failure;
    static bool tried = false;
    if (tried) {
        if (why) *why = failure;
        return ready;
    }
    tried = true;
    SetRenderEnvironment();
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        ready = true;
        return true;
    }
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        failure = "no DISPLAY and no /usr/bin/Xvfb (install xvfb)";
        if (why) *why = failure;
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        failure = "pipe failed";
        if (why) *why = failure;
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", fds[1]);
        int devnull = open("/dev/null", 1);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-dpi", "96", "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        failure = "fork failed";
        if (why) *why = failure;
        return false;
    }
    gServer = pid;
    std::atexit(StopServer);
    // The server writes its display number once it accepts connections.
    char number[32] = {};
    size_t got = 0;
    while (got < sizeof number - 1) {
        ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (std::strchr(number, '\n')) break;
    }
    close(fds[0]);
    int value = std::atoi(number);
    if (got == 0) {
        StopServer();
        failure = "Xvfb did not start";
        if (why) *why = failure;
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, ":%d", value);
    setenv("DISPLAY", name, 1);
    ready = true;
    return true;
}

}  // namespace jbtest

// The desktop libraries under SDL and OpenGL keep process-lifetime
// allocations (the session bus connection, X and driver caches) that the
// leak checker would report at exit; they are not the engine's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n";
}
