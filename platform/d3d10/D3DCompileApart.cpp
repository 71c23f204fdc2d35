// The child process of one compile. The child inherits the parent's memory
// (the compiler's tables already set up), runs the work, writes a status
// byte, the text's length and the text into a pipe and leaves with _exit,
// so none of the parent's exit handlers, buffered output or leak checks
// run twice. The parent trusts only a whole answer from a child that
// exited normally.
#include "d3d10/D3DCompileApart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Set by a sanitizer run time (and the fuzzing engine through it): called
// when a sanitizer stops the process. Absent from plain builds.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A crash in the child ends the child by its signal, whatever handlers the
// parent set up (a crash reporter, a fuzzing engine's, a sanitizer's): the
// parent reads the signal from the child's status. A sanitizer stop in the
// child is reported by the sanitizer but must not run the parent's death
// callback (a fuzzing engine would save the input as its own crash).
void ChildSignals() {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGINT, SIGTERM}) sigaction(s, &fallback, nullptr);
    if (&__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
}

[[noreturn]] void RunChild(int fd, const std::function<bool(std::string&)>& work) {
    ChildSignals();
    std::string text;
    const char status = work(text) ? 'S' : 'F';
    const uint64_t length = text.size();
    bool written =
        WriteAll(fd, &status, 1) && WriteAll(fd, &length, sizeof length) && WriteAll(fd, text.data(), text.size());
    _exit(written ? 0 : 1);
}

long long NowMs() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Reads the child's answer until the pipe closes or the time is up.
// Returns false when the time ran out.
bool ReadAnswer(int fd, int seconds, std::string& answer) {
    const long long deadline = NowMs() + static_cast<long long>(seconds) * 1000;
    char buffer[4096];
    for (;;) {
        long long left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;  // nothing more can be read: judged by what came
        if (ready == 0) return false;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return true;
        answer.append(buffer, static_cast<size_t>(n));
    }
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace

D3DCompileApartResult D3DCompileApart(const std::function<bool(std::string&)>& work, int seconds) {
    D3DCompileApartResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.text = std::string("could not start the compiler's process (pipe: ") + std::strerror(errno) + ")";
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        result.text = std::string("could not start the compiler's process (fork: ") + std::strerror(errno) + ")";
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(fds[1], work);
    }
    close(fds[1]);
    std::string answer;
    const bool inTime = ReadAnswer(fds[0], seconds, answer);
    close(fds[0]);
    if (!inTime) kill(pid, SIGKILL);
    const int status = WaitFor(pid);
    if (!inTime) {
        result.text = "the compiler did not finish within " + std::to_string(seconds) + " s";
        return result;
    }
    if (status < 0) {
        result.text = "the compiler's process could not be waited for";
        return result;
    }
    if (WIFSIGNALED(status)) {
        const int s = WTERMSIG(status);
        const char* name = strsignal(s);
        result.text =
            "the compiler crashed (signal " + std::to_string(s) + (name ? std::string(", ") + name : "") + ")";
        return result;
    }
    uint64_t length = 0;
    const size_t head = 1 + sizeof length;
    if (answer.size() >= head) std::memcpy(&length, answer.data() + 1, sizeof length);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.size() < head || answer.size() - head != length ||
        (answer[0] != 'S' && answer[0] != 'F')) {
        result.text = "the compiler stopped without an answer (exit status " +
                      std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return result;
    }
    result.finished = true;
    result.ok = answer[0] == 'S';
    result.text = answer.substr(head);
    return result;
}
