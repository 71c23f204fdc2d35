// The child process of one compile. The child inherits the parent's memory
// (the compiler's tables already set up), runs the work, writes a status
// byte, the text's length and the text into a pipe and leaves with _exit,
// so none of the parent's exit handlers, buffered output or leak checks
// run twice. The parent trusts only a whole answer from a child that
// exited normally.
//
// The processor-time limit is the child's own (RLIMIT_CPU: SIGXCPU at the
// limit, SIGKILL a little after); the parent waits on the pipe with no
// deadline and looks at the child each second only to see whether it
// stands still (D3DCompileWatch.h).
#include "d3d10/D3DCompileApart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "d3d10/D3DCompileWatch.h"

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
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGINT, SIGTERM, SIGXCPU})
        sigaction(s, &fallback, nullptr);
    if (&__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
}

// The child's processor-time limit; and no core file when it is reached.
void ChildLimits(int cpuSeconds) {
    if (cpuSeconds <= 0) return;
    const rlimit core = {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    rlimit cpu = {};
    getrlimit(RLIMIT_CPU, &cpu);
    const rlim_t soft = static_cast<rlim_t>(cpuSeconds);
    const rlim_t hard = soft + 5;
    if (cpu.rlim_max == RLIM_INFINITY || cpu.rlim_max >= hard) cpu.rlim_max = hard;
    cpu.rlim_cur = soft < cpu.rlim_max ? soft : cpu.rlim_max;
    setrlimit(RLIMIT_CPU, &cpu);
}

[[noreturn]] void RunChild(int fd, const std::function<bool(std::string&)>& work, int cpuSeconds) {
    ChildSignals();
    ChildLimits(cpuSeconds);
    std::string text;
    const char status = work(text) ? 'S' : 'F';
    const uint64_t length = text.size();
    bool written =
        WriteAll(fd, &status, 1) && WriteAll(fd, &length, sizeof length) && WriteAll(fd, text.data(), text.size());
    _exit(written ? 0 : 1);
}

// Reads the child's answer until the pipe closes, looking at the child
// each second it is silent. Returns false when the child stood still past
// the limit.
bool ReadAnswer(int fd, pid_t pid, int stillSeconds, std::string& answer) {
    D3DCompileWatch watch(pid);
    char buffer[4096];
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;  // nothing more can be read: judged by what came
        if (ready == 0) {
            watch.Look();
            if (stillSeconds > 0 && watch.StillSeconds() >= stillSeconds) return false;
            continue;
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return true;
        answer.append(buffer, static_cast<size_t>(n));
    }
}

int WaitFor(pid_t pid, double& cpuSeconds) {
    int status = 0;
    rusage use = {};
    while (wait4(pid, &status, 0, &use) < 0)
        if (errno != EINTR) return -1;
    cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    return status;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

}  // namespace

D3DCompileApartResult D3DCompileApart(const std::function<bool(std::string&)>& work, const D3DCompileLimits& limits) {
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
        RunChild(fds[1], work, limits.cpuSeconds);
    }
    close(fds[1]);
    std::string answer;
    const bool moving = ReadAnswer(fds[0], pid, limits.stillSeconds, answer);
    close(fds[0]);
    if (!moving) kill(pid, SIGKILL);
    double cpu = 0;
    const int status = WaitFor(pid, cpu);
    if (!moving) {
        result.text = "the compiler's process stood still (asleep, using no processor time) for " +
                      std::to_string(limits.stillSeconds) + " s, taken as stuck";
        return result;
    }
    if (status < 0) {
        result.text = "the compiler's process could not be waited for";
        return result;
    }
    const bool overCpu = limits.cpuSeconds > 0 && cpu >= limits.cpuSeconds;
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && overCpu))) {
        result.text = "the compiler used " + Seconds(cpu) +
                      " s of processor time without finishing (a compile's limit is " +
                      std::to_string(limits.cpuSeconds) + " s), taken as hung";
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
