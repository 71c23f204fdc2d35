// The parent: scheduling the children, reading their reports, attributing
// how each ended, and the closing count.
#include "SweepRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "SweepChild.h"
#include "testing/JBTestSupport.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sanitizer settings of every child: one allocation over 256 MiB, or a
// resident size past the limit, is a report that ends the child (and so a
// finding on its call); leaks at the end are not this sweep's business.
std::string ChildAsanOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given ? std::string(given) + ":" : "";
    return options +
           "detect_leaks=0:max_allocation_size_mb=256:allocator_may_return_null=0:hard_rss_limit_mb=3072:"
           "handle_abort=1:print_summary=1";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a child's log that say what the sanitizer (or the Lua
// panic) saw: its error line, the first frames in the engine, its summary.
std::string SanitizerLines(const std::string& log) {
    std::string out;
    std::istringstream lines(log);
    std::string line;
    int frames = 0;
    bool inReport = false;
    while (std::getline(lines, line)) {
        bool error = line.find("ERROR: AddressSanitizer") != std::string::npos ||
                     line.find("runtime error:") != std::string::npos ||
                     line.find("ERROR: UndefinedBehaviorSanitizer") != std::string::npos ||
                     line.find("PANIC:") != std::string::npos || line.find("hard rss limit") != std::string::npos;
        if (error && !inReport) {
            inReport = true;
            out += "\n    " + line;
            continue;
        }
        if (inReport && frames < 4 && line.find("    #") == 0 && line.find("/src/") != std::string::npos) {
            out += "\n    " + line;
            ++frames;
        }
        if (line.find("SUMMARY:") == 0) out += "\n    " + line;
    }
    return out;
}

struct Job {
    std::string className;
    long from = 0;
};

struct Child {
    Job job;
    pid_t pid = -1;
    int fd = -1;
    std::string dir, log, pending;
    long lastCall = -100;
    std::string lastWhat;
    bool done = false, killed = false, alarmed = false;
    double lastLine = 0;
    long calls = 0;
};

class Runner {
public:
    explicit Runner(const SweepRunOptions& options) : mOptions(options) {}

    int Run() {
        const double start = Now();
        char root[] = "/tmp/rudo-sweep-XXXXXX";
        if (!mkdtemp(root)) return Fail("cannot make a scratch folder");
        mRoot = root;
        std::vector<std::pair<long, std::string>> classes = ListClasses();
        if (classes.empty()) return Fail("the listing child published no class");
        std::sort(classes.begin(), classes.end(), std::greater<>());
        std::deque<Job> queue;
        for (const auto& c : classes) {
            if (mOptions.classes.empty() ||
                std::find(mOptions.classes.begin(), mOptions.classes.end(), c.second) != mOptions.classes.end())
                queue.push_back({c.second, 0});
        }
        const size_t swept = queue.size();
        std::vector<Child> running;
        while (!queue.empty() || !running.empty()) {
            while (!queue.empty() && running.size() < static_cast<size_t>(std::max(1, mOptions.jobs))) {
                running.push_back(Start(queue.front(), false));
                queue.pop_front();
            }
            Pump(running, queue);
        }
        std::printf("\n");
        for (const std::string& n : mNotes) std::printf("NOTE %s\n", n.c_str());
        std::sort(mFindings.begin(), mFindings.end());
        for (const std::string& f : mFindings) std::printf("FINDING %s\n", f.c_str());
        std::printf("sweep: %zu classes, %ld calls, %zu findings, %zu notes, %.1f s (%s mode, %d jobs)\n", swept,
                    mCalls, mFindings.size(), mNotes.size(), Now() - start, mOptions.longMode ? "long" : "short",
                    mOptions.jobs);
        if (mOptions.keepLogs.empty()) jbtest::RunCommand("rm -rf " + jbtest::ShellQuote(mRoot));
        return mFindings.empty() ? 0 : 1;
    }

private:
    int Fail(const std::string& why) {
        std::fprintf(stderr, "sweep: %s\n", why.c_str());
        return 2;
    }

    // A game folder of its own per child: the system package and a start
    // script that opens the window, as a game's does.
    std::string GameFolder(const std::string& name) {
        std::string dir = mRoot + "/" + name;
        jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(dir + "/content/game"));
        jbtest::WriteFileBytes(dir + "/content/game/_system.g", jbtest::ReadFileBytes(mOptions.systemPackage));
        jbtest::WriteFileText(dir + "/content/game/main.lua", "RUDOSim.openWindow(\"sweep\", 256, 256)\n");
        return dir;
    }

    std::vector<std::pair<long, std::string>> ListClasses() {
        std::vector<Child> one;
        one.push_back(Start({"", 0}, true));
        std::deque<Job> none;
        while (!one.empty()) Pump(one, none);
        return mListed;
    }

    Child Start(const Job& job, bool list) {
        Child c;
        c.job = job;
        c.dir = GameFolder(list ? "list" : job.className);
        c.log = c.dir + "/child.log";
        c.lastLine = Now();
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return c;
        std::vector<std::string> args = {mOptions.program};
        if (list) {
            args.push_back("--child-list");
        } else {
            args.insert(args.end(), {"--child", job.className, "--from", std::to_string(job.from), "--call-seconds",
                                     std::to_string(mOptions.callSeconds)});
            if (mOptions.longMode) args.push_back("--long");
        }
        const std::string asan = ChildAsanOptions();
        c.pid = fork();
        if (c.pid == 0) {
            setpgid(0, 0);
            if (chdir(c.dir.c_str()) != 0) _exit(127);
            dup2(pipeFds[1], kSweepReportFd);
            int log = open(c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 1);
            dup2(log, 2);
            int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
            // The summary line names the place; a stack would cost seconds
            // of symbolising per finding.
            setenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=0", 1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        c.fd = pipeFds[0];
        return c;
    }

    void Line(Child& c, const std::string& line) {
        c.lastLine = Now();
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (kind == "CALL" || kind == "FIND") {
            size_t space = rest.find(' ');
            long n = std::strtol(rest.c_str(), nullptr, 10);
            std::string what = space == std::string::npos ? "" : rest.substr(space + 1);
            if (kind == "CALL") {
                c.lastCall = n;
                c.lastWhat = what;
                if (n >= 0) ++mCalls;
            } else {
                Finding(c, what);
            }
        } else if (kind == "CLASS") {
            std::istringstream fields(rest);
            std::string name, type;
            long rows = 0;
            fields >> name >> type >> rows;
            mListed.push_back({rows, name});
        } else if (kind == "NOTE") {
            mNotes.push_back(rest);
        } else if (kind == "DONE") {
            c.done = true;
        } else if (kind == "ALARM") {
            c.alarmed = true;
        }
    }

    void Finding(const Child& c, const std::string& what) {
        std::string where = c.lastWhat.empty() ? c.job.className + " (no call)" : c.lastWhat;
        std::string line = where + ": " + what;
        std::printf("FINDING %s\n", line.c_str());
        std::fflush(stdout);
        mFindings.push_back(line);
    }

    void Read(Child& c) {
        char buffer[65536];
        ssize_t n = read(c.fd, buffer, sizeof buffer);
        if (n <= 0) {
            close(c.fd);
            c.fd = -1;
            return;
        }
        c.pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = c.pending.find('\n')) != std::string::npos) {
            Line(c, c.pending.substr(0, end));
            c.pending.erase(0, end + 1);
        }
    }

    // How a child that closed its report ended, and what follows.
    void Ended(Child& c, std::deque<Job>& queue) {
        int status = 0;
        waitpid(c.pid, &status, 0);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (c.done && clean) return;
        if (c.job.className.empty()) {  // the listing child
            Finding(c, "the listing child failed" + SanitizerLines(ReadText(c.log)));
            return;
        }
        if (clean) {
            mNotes.push_back(c.lastWhat + ": ended the program (exit code 0); the sweep goes on after it");
        } else {
            const std::string report = SanitizerLines(ReadText(c.log));
            std::string how;
            if (c.killed && report.empty())
                how = c.alarmed
                          ? "hang: still running " + std::to_string(int(Watchdog())) + " s after the wall-clock alarm"
                          : "hang: no report from the child for " + std::to_string(int(Watchdog())) + " s";
            else if (c.killed) how = "sanitizer report, the child ended by the watchdog";
            else if (WIFSIGNALED(status)) how = std::string("killed by signal ") + strsignal(WTERMSIG(status));
            else how = "exit code " + std::to_string(WEXITSTATUS(status));
            Finding(c, how + report);
            if (!mOptions.keepLogs.empty()) {
                std::string kept =
                    mOptions.keepLogs + "/" + c.job.className + "-" + std::to_string(c.lastCall) + ".log";
                jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(mOptions.keepLogs) + " && cp " +
                                   jbtest::ShellQuote(c.log) + " " + jbtest::ShellQuote(kept));
            }
        }
        // Start-up and the context's end are not calls to go on after. A
        // class whose children keep ending badly is left after a bound
        // number of them, with a finding that says what was not called.
        if (c.lastCall < 0) return;
        if (++mRestarts[c.job.className] > mOptions.maxRestarts) {
            Child last = c;
            last.lastWhat = c.job.className;
            Finding(last, "left after " + std::to_string(mOptions.maxRestarts) +
                              " children ended badly: its calls from " + std::to_string(c.lastCall + 1) +
                              " on were not made (mend the findings above and run it again)");
            return;
        }
        queue.push_front({c.job.className, c.lastCall + 1});
    }

    // Silence after which a child is ended: past the child's own alarm
    // (twice the call's limit) with room for a sanitizer's report.
    double Watchdog() const { return 2 * mOptions.callSeconds + 20; }

    void Pump(std::vector<Child>& running, std::deque<Job>& queue) {
        std::vector<pollfd> fds;
        for (Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 500);
        for (size_t i = 0; i < running.size(); ++i) {
            if (fds[i].revents) Read(running[i]);
        }
        for (Child& c : running) {
            // Start-up (the context, the window, the system package) may
            // take long on a loaded machine: it has a watchdog of its own.
            const double limit = c.lastCall == -1 ? 180.0 : Watchdog();
            if (c.fd >= 0 && !c.killed && Now() - c.lastLine > limit) {
                c.killed = true;
                kill(-c.pid, SIGKILL);
            }
        }
        for (size_t i = 0; i < running.size();) {
            if (running[i].fd < 0) {
                Ended(running[i], queue);
                running.erase(running.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    const SweepRunOptions& mOptions;
    std::string mRoot;
    std::vector<std::pair<long, std::string>> mListed;
    std::vector<std::string> mFindings, mNotes;
    std::map<std::string, int> mRestarts;
    long mCalls = 0;
};

}  // namespace

int SweepRun(const SweepRunOptions& options) { return Runner(options).Run(); }
