// The stop signals: the handler, the interrupting hook, taking the signal.
#include "kesp-host/KESPHostSignals.h"

#include <SDL2/SDL.h>
#include <lua.hpp>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-host/YUTHost.h"

namespace {

std::atomic<int> gStopSignal{0};
std::atomic<bool> gStopTaken{false};
std::atomic<int64_t> gStopAtNs{0};
std::atomic<lua_State*> gInterruptible{nullptr};
std::atomic<bool> gInterrupted{false};
bool gQuitAsked = false;  // the thread that owns Lua only

// A script that gives the Lua state back this soon after the signal (a
// step's listener, say) is left to end by itself: the pump takes the
// signal next.
constexpr int64_t kInterruptGraceNs = 250 * 1000 * 1000;
// Instructions between two looks of the hook.
constexpr int kInterruptHookCount = 1000;
// A host that has neither taken the signal nor reached the hook this long
// after it (stuck in engine code, or in a loop compiled to machine code,
// neither of which calls the hook) ends at once, as a second signal would.
constexpr unsigned kUnansweredStopSeconds = 3;

int64_t MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void InterruptHook(lua_State* L, lua_Debug*) {
    alarm(0);  // the script answers: the hook or the pump ends it
    if (gStopTaken.load()) {
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    if (MonotonicNs() - gStopAtNs.load() < kInterruptGraceNs) return;
    lua_sethook(L, nullptr, 0, 0);
    gInterrupted.store(true);
    luaL_error(L, "interrupted by signal %d", gStopSignal.load());
}

void OnStopSignal(int signal) {
    int none = 0;
    if (!gStopSignal.compare_exchange_strong(none, signal)) {
        static const char kText[] = "rudo_host: second stop signal: ending at once\n";
        ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
        (void)written;
        _exit(128 + signal);
    }
    gStopAtNs.store(MonotonicNs());
    alarm(kUnansweredStopSeconds);
    // Setting a hook is what the virtual machine allows from a signal handler.
    if (lua_State* L = gInterruptible.load())
        lua_sethook(L, &InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, kInterruptHookCount);
}

void OnStopUnanswered(int) {
    if (gStopTaken.load()) return;
    static const char kText[] =
        "rudo_host: stop signal not answered (the game is stuck outside its scripts): "
        "ending at once\n";
    ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)written;
    _exit(128 + gStopSignal.load());
}

}  // namespace

void KESPInstallSignalHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction unanswered = {};
    unanswered.sa_handler = &OnStopUnanswered;
    sigemptyset(&unanswered.sa_mask);
    unanswered.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &unanswered, nullptr);
}

void KESPSetInterruptibleState(lua_State* L) {
    gInterruptible.store(L);
    // A signal that came before there was a state to interrupt (early in the
    // start-up) reaches the scripts that run next.
    if (L && gStopSignal.load() != 0 && !gStopTaken.load())
        lua_sethook(L, &InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, kInterruptHookCount);
}

int KESPTakeStopSignal() {
    int signal = gStopSignal.load();
    if (signal == 0) return 0;
    if (!gStopTaken.exchange(true)) {
        alarm(0);
        if (lua_State* L = gInterruptible.load()) lua_sethook(L, nullptr, 0, 0);
    }
    return signal;
}

int KESPGetStopSignal() { return gStopSignal.load(); }

bool KESPScriptInterrupted() { return gInterrupted.load(); }

bool KESPQuitOnStopSignal() {
    const int signal = KESPTakeStopSignal();
    if (signal == 0) return false;
    if (!gQuitAsked) {
        gQuitAsked = true;
        jb_printf("stop signal %d: quitting\n", signal);
        YUTRequestQuit();
    }
    return true;
}
