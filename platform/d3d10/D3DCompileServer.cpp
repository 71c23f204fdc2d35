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
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

// Set by a sanitizer run time: called when a sanitizer stops the process.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

std::mutex gServerLock;
bool gStarted = false;
int gSocket = -1;  // the game's end; -1 when there is no server to ask
pid_t gServer = -1;
int gSeconds = 10;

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

long long ServerNowMs() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Reads exactly `size` bytes; without a deadline (deadline < 0) it waits as
// long as it takes. False at the end of the stream, on an error or when
// the time is up.
bool ReceiveAll(int fd, void* data, size_t size, long long deadline) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        if (deadline >= 0) {
            long long left = deadline - ServerNowMs();
            if (left <= 0) return false;
            pollfd p = {fd, POLLIN, 0};
            int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
        }
        ssize_t n = recv(fd, at, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void ServeRequests(int fd, void (*setUp)(), D3DCompileWork compile, int seconds,
                                const std::vector<D3DCompileSource>& ahead) {
    // The game's terminal signals and sanitizer stops are the game's own.
    signal(SIGINT, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (&__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    if (setUp) setUp();
    auto run = [&](const std::string& source, bool vertex) {
        return D3DCompileApart([&](std::string& text) { return compile(source, vertex, text); }, seconds);
    };
    std::map<D3DCompileSource, D3DCompileApartResult> early;
    for (const D3DCompileSource& source : ahead) early[source] = run(source.first, source.second);
    for (;;) {
        uint8_t vertex = 0;
        uint64_t length = 0;
        if (!ReceiveAll(fd, &vertex, 1, -1) || !ReceiveAll(fd, &length, sizeof length, -1)) break;
        std::string source(length, '\0');
        if (length && !ReceiveAll(fd, &source[0], length, -1)) break;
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

void D3DCompileServerStart(void (*setUp)(), D3DCompileWork compile, int seconds,
                           const std::vector<D3DCompileSource>& ahead) {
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
        ServeRequests(fds[1], setUp, compile, seconds, ahead);
    }
    close(fds[1]);
    gSocket = fds[0];
    gServer = pid;
    gSeconds = seconds;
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
    // The server's own limit ends a compile that hangs; beyond it (the set-up
    // included, for the first request) the server itself is taken as hung.
    const long long deadline = ServerNowMs() + static_cast<long long>(gSeconds) * 2000 + 5000;
    uint8_t head[2] = {};
    uint64_t size = 0;
    D3DCompileApartResult r;
    bool whole = ReceiveAll(gSocket, head, 2, deadline) && ReceiveAll(gSocket, &size, sizeof size, deadline) &&
                 size <= (uint64_t(1) << 30);
    if (whole) {
        r.text.resize(size);
        whole = size == 0 || ReceiveAll(gSocket, &r.text[0], size, deadline);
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
