// The compile server. Requests and answers go over one stream socket pair
// (a socket, so that a write to a server that has ended fails instead of
// raising SIGPIPE):
//   request  stage (1 byte: 1 vertex, 0 pixel), length (8 bytes), source
//   answer   finished (1 byte), ok (1 byte), length (8 bytes), text
// The server leaves with _exit when the game's end of the socket closes
// (or the game ends: it asks for SIGKILL then), so none of the game's exit
// handlers run in it.
#include "d3d10/D3DCompileServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

#include "d3d10/D3DCompileWatch.h"

// Set by a sanitizer run time: called when a sanitizer stops the process.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

std::mutex gServerLock;
bool gStarted = false;
int gSocket = -1;  // the game's end; -1 when there is no server to ask
pid_t gServer = -1;
D3DCompileLimits gLimits;

bool SendAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// What the game allows the server while it waits for one answer: to stand
// still (with its compiles) a minute longer than a compile may, and to use
// as much processor time itself (its compiles' apart) as a compile may.
struct ServerWait {
    D3DCompileWatch watch;
    int stillSeconds;
    int cpuSeconds;
    bool Stuck() {
        watch.Look();
        return (stillSeconds > 0 && watch.StillSeconds() >= stillSeconds) ||
               (cpuSeconds > 0 && watch.OwnCpuGained() >= cpuSeconds);
    }
};

// Reads exactly `size` bytes. Without a wait it waits as long as it
// takes; with one (the game waiting on the server) it looks at the server
// each silent second and gives up when the server is stuck. False at the
// end of the stream, on an error or when the server is stuck.
bool ReceiveAll(int fd, void* data, size_t size, ServerWait* wait = nullptr) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        if (wait) {
            pollfd p = {fd, POLLIN, 0};
            int ready = poll(&p, 1, 1000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return false;
            if (ready == 0) {
                if (wait->Stuck()) return false;
                continue;
            }
        }
        ssize_t n = recv(fd, at, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void ServeRequests(int fd, void (*setUp)(), D3DCompileWork compile, const D3DCompileLimits& limits,
                                const std::vector<D3DCompileSource>& ahead, bool setUpNow) {
    // The game's terminal signals and sanitizer stops are the game's own.
    signal(SIGINT, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (&__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    bool setUpDone = false;
    auto run = [&](const std::string& source, bool vertex) {
        if (setUp && !setUpDone) setUp();
        setUpDone = true;
        return D3DCompileApart([&](std::string& text) { return compile(source, vertex, text); }, limits);
    };
    // Without `setUpNow` the first compile (an early one included) sets up.
    if (setUp && setUpNow) {
        setUp();
        setUpDone = true;
    }
    std::map<D3DCompileSource, D3DCompileApartResult> early;
    for (const D3DCompileSource& source : ahead) early[source] = run(source.first, source.second);
    for (;;) {
        uint8_t vertex = 0;
        uint64_t length = 0;
        if (!ReceiveAll(fd, &vertex, 1) || !ReceiveAll(fd, &length, sizeof length)) break;
        std::string source(length, '\0');
        if (length && !ReceiveAll(fd, &source[0], length)) break;
        const bool isVertex = vertex != 0;
        auto found = early.find(D3DCompileSource(source, isVertex));
        const D3DCompileApartResult r = found != early.end() ? found->second : run(source, isVertex);
        const uint8_t head[2] = {static_cast<uint8_t>(r.finished), static_cast<uint8_t>(r.ok)};
        const uint64_t size = r.text.size();
        if (!SendAll(fd, head, 2) || !SendAll(fd, &size, sizeof size) || !SendAll(fd, r.text.data(), r.text.size()))
            break;
    }
    _exit(0);
}

// Stops a server that no longer answers as it should (with the lock held).
void DropServer() {
    if (gSocket >= 0) close(gSocket);
    gSocket = -1;
    if (gServer > 0) {
        kill(gServer, SIGKILL);
        int status = 0;
        while (waitpid(gServer, &status, 0) < 0 && errno == EINTR) {}
    }
    gServer = -1;
}

}  // namespace

void D3DCompileServerStart(void (*setUp)(), D3DCompileWork compile, const D3DCompileLimits& limits,
                           const std::vector<D3DCompileSource>& ahead, bool setUpNow) {
    std::lock_guard<std::mutex> guard(gServerLock);
    if (gStarted) return;
    gStarted = true;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        ServeRequests(fds[1], setUp, compile, limits, ahead, setUpNow);
    }
    close(fds[1]);
    gSocket = fds[0];
    gServer = pid;
    gLimits = limits;
}

bool D3DCompileServerRun(const std::string& source, bool vertex, D3DCompileApartResult& out) {
    std::lock_guard<std::mutex> guard(gServerLock);
    if (gSocket < 0) return false;
    const uint8_t stage = vertex ? 1 : 0;
    const uint64_t length = source.size();
    if (!SendAll(gSocket, &stage, 1) || !SendAll(gSocket, &length, sizeof length) ||
        !SendAll(gSocket, source.data(), source.size())) {
        DropServer();
        return false;
    }
    // No deadline: the server's own limits end a compile that hangs or
    // stands still, however long a busy machine makes it take; only a
    // server stuck itself is given up (the set-up included, for the first
    // request).
    ServerWait wait = {D3DCompileWatch(gServer), gLimits.stillSeconds > 0 ? gLimits.stillSeconds + 60 : 0,
                       gLimits.cpuSeconds};
    uint8_t head[2] = {};
    uint64_t size = 0;
    D3DCompileApartResult r;
    bool whole = ReceiveAll(gSocket, head, 2, &wait) && ReceiveAll(gSocket, &size, sizeof size, &wait) &&
                 size <= (uint64_t(1) << 30);
    if (whole) {
        r.text.resize(size);
        whole = size == 0 || ReceiveAll(gSocket, &r.text[0], size, &wait);
    }
    if (!whole) {
        DropServer();
        return false;
    }
    r.finished = head[0] != 0;
    r.ok = head[1] != 0;
    out = std::move(r);
    return true;
}

void D3DCompileServerStop() {
    std::lock_guard<std::mutex> guard(gServerLock);
    DropServer();
}
