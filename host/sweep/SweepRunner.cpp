// The parent: scheduling the children, reading their reports, attributing
// how each ended, and the closing count.
#include "SweepRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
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
#include <random>
#include <set>
#include <sstream>

#include "SweepChild.h"
#include "testing/JBTestSupport.h"

namespace {

// A stop asked for (SIGINT, SIGTERM): the children are ended and the report
// says what was swept by then.
volatile sig_atomic_t gInterrupted = 0;
void OnStop(int) { gInterrupted = 1; }

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The user and system time of a reaped child.
double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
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

// A child: a worker taking classes from the queue, or one given a single
// class (to name the class behind a finding at the end of a
// context that several classes shared).
struct Child {
    pid_t pid = -1;
    int fd = -1, jobFd = -1;
    std::string dir, log, pending;
    std::vector<std::pair<long, std::string>> listed;  // its list of the published classes
    bool alone = false;                                // sweeps `aloneJob` only
    Job aloneJob;
    bool ready = false;   // start-up done (its first NEXT)
    bool hasJob = false;  // between handing out a class and its DONE
    Job job;
    std::vector<std::string> swept;  // the classes it finished
    long lastCall = -100;
    std::string lastWhat;
    double started = 0, given = 0, alarmedAt = 0;
    bool exited = false, killed = false, alarmed = false;
    double lastLine = 0;
};

// A context's end that failed after several classes: each of them is swept
// alone again; the finding stands as it is only if none of them shows it.
struct SharedEnd {
    std::string finding;
    std::vector<std::string> classes;
};

class Runner {
public:
    explicit Runner(const SweepRunOptions& options) : mOptions(options) {}

    int Run() {
        const double start = Now();
        signal(SIGPIPE, SIG_IGN);
        signal(SIGINT, OnStop);
        signal(SIGTERM, OnStop);
        char root[] = "/tmp/rudo-sweep-XXXXXX";
        if (!mkdtemp(root)) return Fail("cannot make a scratch folder");
        mRoot = root;
        if (!MakeGameFolder()) return Fail("cannot copy the system package into " + mRoot);
        // The workers list the published classes at start-up; the first
        // list to arrive fills the queue.
        const size_t jobs = static_cast<size_t>(std::max(1, mOptions.jobs));
        const size_t firstWorkers = mOptions.classes.empty() ? jobs : std::min(jobs, mOptions.classes.size());
        double lastProgress = start;
        std::vector<Child> running;
        while (!mFilled || !mQueue.empty() || !mAloneQueue.empty() || !running.empty()) {
            while (running.size() < jobs && !mAloneQueue.empty()) {
                running.push_back(Start(true, mAloneQueue.front()));
                mAloneQueue.pop_front();
            }
            // One worker per class waiting at most (a worker takes the next
            // class when it is ready, so the queue is never split ahead).
            size_t workers = 0;
            for (const Child& c : running) workers += !c.alone && !c.exited;
            const size_t wanted = mFilled ? mQueue.size() : firstWorkers;
            while (running.size() < jobs && workers < wanted && !mStop) {
                running.push_back(Start(false, {}));
                ++workers;
            }
            if (running.empty()) break;
            Pump(running);
            const bool timeUp = mOptions.durationSeconds > 0 && Now() - start >= mOptions.durationSeconds;
            if (gInterrupted || timeUp) {
                // Reaped with their usage: the processor time they spent
                // counts in the closing line as that of any other child.
                for (Child& c : running) {
                    kill(-c.pid, SIGKILL);
                    rusage usage = {};
                    wait4(c.pid, nullptr, 0, &usage);
                    mChildCpu += CpuSeconds(usage);
                }
                // The calls under way when the time was up were cut short, not
                // ended badly: the duration's end is no finding.
                mNotes.push_back(std::string(gInterrupted ? "interrupted" : "duration reached") + ": " +
                                 std::to_string(mClassesDone) + " of " + std::to_string(mSwept) +
                                 " classes swept whole in " + std::to_string(mRound + 1) + " round(s)");
                if (gInterrupted) mStop = true;
                break;
            }
            // Time left after the last class: another round, the classes in
            // another order, so that each worker's context meets other
            // neighbours before and after each class.
            if (mOptions.durationSeconds > 0 && mFilled && mQueue.empty() && mAloneQueue.empty() && !mStop) Refill();
            if (mOptions.longMode && Now() - lastProgress > 60) {
                lastProgress = Now();
                std::fprintf(stderr, "sweep: %.0f s, %zu of %zu classes, %ld calls, %zu findings\n", Now() - start,
                             mClassesDone, mSwept, mCalls, mFindings.size());
            }
        }
        if (!mFilled) Record("worker: no worker started and listed the published classes");
        for (const SharedEnd& end : mSharedEnds) {
            bool named = std::any_of(end.classes.begin(), end.classes.end(),
                                     [&](const std::string& c) { return mAloneEndFound.count(c) > 0; });
            if (!named) mFindings.push_back(end.finding + " (no class shows it when swept alone)");
        }
        std::printf("\n");
        if (mOptions.slowest > 0) {
            std::sort(mClassSeconds.begin(), mClassSeconds.end(), std::greater<>());
            if (mClassSeconds.size() > static_cast<size_t>(mOptions.slowest)) mClassSeconds.resize(mOptions.slowest);
            for (const auto& t : mClassSeconds) std::printf("TIME %7.2f s %s\n", t.first, t.second.c_str());
            std::printf("TIME %7.2f s start-up of %d children (%.1f s wall)\n", mStartCpu, mStarted, mStartSeconds);
        }
        for (const std::string& n : mNotes) std::printf("NOTE %s\n", n.c_str());
        std::sort(mFindings.begin(), mFindings.end());
        for (const std::string& f : mFindings) std::printf("FINDING %s\n", f.c_str());
        std::printf(
            "sweep: %zu classes, %ld calls, %zu findings, %zu notes, %d children, %.1f s (%s mode, %d jobs; the "
            "children's processor time %.1f s)\n",
            mSwept, mCalls, mFindings.size(), mNotes.size(), mStarted, Now() - start,
            mOptions.longMode ? "long" : "short", mOptions.jobs, mChildCpu);
        if (mOptions.keepLogs.empty()) jbtest::RunCommand("rm -rf " + jbtest::ShellQuote(mRoot));
        return mFindings.empty() && !mStop ? 0 : 1;
    }

private:
    int Fail(const std::string& why) {
        std::fprintf(stderr, "sweep: %s\n", why.c_str());
        return 2;
    }

    // The game folder every child starts in: the system package and a
    // start script that opens the window, as a game's does. Children only
    // read it; each writes its log beside it.
    bool MakeGameFolder() {
        const std::string game = mRoot + "/game/content/game";
        jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(game));
        return jbtest::WriteFileBytes(game + "/_system.g", jbtest::ReadFileBytes(mOptions.systemPackage)) &&
               jbtest::WriteFileText(game + "/main.lua", "RUDOSim.openWindow(\"sweep\", 256, 256)\n");
    }

    // The queue, from the first worker's list: the largest classes first,
    // so that the last ones to finish are small ones.
    void Fill(std::vector<std::pair<long, std::string>> classes) {
        mFilled = true;
        mListed = classes;
        std::sort(classes.begin(), classes.end(), std::greater<>());
        for (const auto& c : classes) {
            if (mOptions.classes.empty() ||
                std::find(mOptions.classes.begin(), mOptions.classes.end(), c.second) != mOptions.classes.end())
                mQueue.push_back({c.second, 0});
        }
        mSwept = mQueue.size();
        for (const std::string& wanted : mOptions.classes) {
            if (std::none_of(classes.begin(), classes.end(), [&](const auto& c) { return c.second == wanted; }))
                Record(wanted + ": no published class of that name");
        }
    }

    // The next round of a run with a duration: the same classes, shuffled
    // from the round's number (a round can be made again with its number).
    void Refill() {
        std::vector<std::string> names;
        for (const auto& c : mListed)
            if (mOptions.classes.empty() ||
                std::find(mOptions.classes.begin(), mOptions.classes.end(), c.second) != mOptions.classes.end())
                names.push_back(c.second);
        if (names.empty()) return;  // nothing to sweep again (no class of the names given)
        ++mRound;
        std::mt19937 order(static_cast<uint32_t>(mRound));
        std::shuffle(names.begin(), names.end(), order);
        for (const std::string& n : names) mQueue.push_back({n, 0});
        mSwept += names.size();
        mRestarts.clear();
        std::fprintf(stderr, "sweep: round %d\n", mRound + 1);
    }

    Child Start(bool alone, const Job& job) {
        Child c;
        c.alone = alone;
        c.aloneJob = job;
        c.dir = mRoot + "/game";
        c.log = mRoot + "/child-" + std::to_string(++mStarted) + ".log";
        c.lastLine = c.started = Now();
        int reportPipe[2], jobPipe[2];
        if (pipe2(reportPipe, O_CLOEXEC) != 0) return c;
        if (pipe2(jobPipe, O_CLOEXEC) != 0) {
            close(reportPipe[0]);
            close(reportPipe[1]);
            return c;
        }
        std::vector<std::string> args = {mOptions.program, "--child", "--call-seconds",
                                         std::to_string(mOptions.callSeconds)};
        if (mOptions.longMode) args.push_back("--long");
        const std::string asan = ChildAsanOptions();
        c.pid = fork();
        if (c.pid == 0) {
            setpgid(0, 0);
            if (chdir(c.dir.c_str()) != 0) _exit(127);
            dup2(reportPipe[1], kSweepReportFd);
            dup2(jobPipe[0], kSweepJobFd);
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
        close(reportPipe[1]);
        close(jobPipe[0]);
        c.fd = reportPipe[0];
        c.jobFd = jobPipe[1];
        return c;
    }

    void Send(Child& c, const std::string& line) {
        std::string text = line + "\n";
        ssize_t ignored = write(c.jobFd, text.data(), text.size());  // a child that ended is seen by its report
        (void)ignored;
    }

    // A worker asks for its next class.
    void Next(Child& c) {
        if (c.alone) {
            if (c.swept.empty() && !c.hasJob) return Give(c, c.aloneJob);
            return Send(c, "END");
        }
        if (mQueue.empty() || mStop) return Send(c, "END");
        Job job = mQueue.front();
        mQueue.pop_front();
        Give(c, job);
    }

    void Give(Child& c, const Job& job) {
        c.hasJob = true;
        c.job = job;
        c.lastCall = job.from - 1;
        c.lastWhat.clear();
        c.given = Now();
        Send(c, "SWEEP " + std::to_string(job.from) + " " + job.className);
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
                Slow(c);
                c.lastCall = n;
                c.lastWhat = what;
                if (n >= 0) ++mCalls;
            } else {
                Finding(c, what);
            }
        } else if (kind == "NEXT") {
            if (!c.ready) mStartSeconds += Now() - c.started;
            c.ready = true;
            if (!mFilled) Fill(c.listed);
            Next(c);
        } else if (kind == "CLASS") {
            std::istringstream fields(rest);
            std::string name, type;
            long rows = 0;
            fields >> name >> type >> rows;
            c.listed.push_back({rows, name});
        } else if (kind == "NOTE") {
            mNotes.push_back(rest);
        } else if (kind == "DONE") {
            Slow(c);
            if (c.hasJob) {
                ++mClassesDone;
                c.swept.push_back(c.job.className);
                std::istringstream fields(rest);
                long calls = 0;
                double cpu = 0;
                fields >> calls >> cpu;
                mClassSeconds.push_back({cpu, c.job.className + " (" + std::to_string(calls) + " calls, " +
                                                  Seconds(Now() - c.given) + " s wall)"});
            }
        } else if (kind == "STARTED") {
            mStartCpu += std::strtod(rest.c_str(), nullptr);
            c.hasJob = false;
        } else if (kind == "EXIT") {
            c.exited = true;
        } else if (kind == "ALARM") {
            c.alarmed = true;
            c.alarmedAt = Now();
        }
    }

    // A call that ran past the child's wall-clock alarm and then returned
    // (one that does not return is ended by the watchdog).
    void Slow(Child& c) {
        if (!c.alarmed) return;
        c.alarmed = false;
        Finding(c, "slow: still running " + Seconds(AlarmSeconds()) +
                       " processor seconds after it began (the call's limit is " + Seconds(mOptions.callSeconds) +
                       " s)");
    }

    std::string Where(const Child& c) const {
        if (!c.lastWhat.empty()) return c.lastWhat;
        return c.hasJob ? c.job.className + " (no call)" : "(no call)";
    }

    void Finding(const Child& c, const std::string& what) { Record(Where(c) + ": " + what); }

    void Record(const std::string& line) {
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

    std::string Joined(const std::vector<std::string>& names) const {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
        return out;
    }

    // How a child that closed its report ended, and what follows.
    void Ended(Child& c) {
        int status = 0;
        rusage usage = {};
        wait4(c.pid, &status, 0, &usage);
        mChildCpu += CpuSeconds(usage);
        close(c.jobFd);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (clean && c.exited) return;
        std::string how;
        if (clean) {
            how = "ended the program (exit code 0)";
        } else {
            const std::string report = SanitizerLines(ReadText(c.log));
            if (c.killed && report.empty())
                how = c.alarmed ? "hang: still running " + Seconds(AlarmSeconds()) +
                                      " processor seconds after it began, and not ended " + Seconds(kAlarmGrace) +
                                      " s later (the call's limit is " + Seconds(mOptions.callSeconds) + " s)"
                                : "hang: no report from the child for " +
                                      Seconds(c.ready ? Watchdog() : kStartWatchdog) + " s";
            else if (c.killed) how = "sanitizer report, the child ended by the watchdog";
            else if (WIFSIGNALED(status)) how = std::string("killed by signal ") + strsignal(WTERMSIG(status));
            else how = "exit code " + std::to_string(WEXITSTATUS(status));
            how += report;
            if (!mOptions.keepLogs.empty()) {
                std::string kept = mOptions.keepLogs + "/" + (c.hasJob ? c.job.className : "worker") + "-" +
                                   std::to_string(c.lastCall) + ".log";
                jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(mOptions.keepLogs) + " && cp " +
                                   jbtest::ShellQuote(c.log) + " " + jbtest::ShellQuote(kept));
            }
        }
        if (!c.ready) {
            // Start-up: no class's business; a host that does not start
            // ends the sweep after a few tries.
            Record("worker: start-up: " + how);
            if (++mStartFailures >= 3) mStop = true;
            return;
        }
        if (!c.hasJob) {
            // The context's end: the classes swept in it are each swept
            // alone again, so that the one behind it is named.
            if (c.alone || c.swept.size() == 1) {
                Record("the context's end after " + Joined(c.swept) + ": " + how);
                for (const std::string& name : c.swept) mAloneEndFound.insert(name);
                return;
            }
            mNotes.push_back("the context's end after " + std::to_string(c.swept.size()) + " classes: " + how +
                             "; each is swept alone again");
            mSharedEnds.push_back({"the context's end after " + Joined(c.swept) + ": " + how, c.swept});
            for (const std::string& name : c.swept) mAloneQueue.push_back({name, 0});
            return;
        }
        if (clean) {
            mNotes.push_back(Where(c) + ": ended the program (exit code 0); the sweep goes on after it");
        } else {
            Finding(c, how);
        }
        // The worker's other classes are done; the one it was sweeping goes
        // on after the call that ended it, in a new worker. A class whose
        // workers keep ending badly is left after a bound number of them,
        // with a finding that says what was not called.
        if (++mRestarts[c.job.className] > mOptions.maxRestarts) {
            Record(c.job.className + ": left after " + std::to_string(mOptions.maxRestarts) +
                   " children ended badly: its calls from " + std::to_string(c.lastCall + 1) +
                   " on were not made (mend the findings above and run it again)");
            return;
        }
        Job next{c.job.className, c.lastCall + 1};
        if (c.alone) mAloneQueue.push_front(next);
        else mQueue.push_front(next);
    }

    // The child's alarm: twice the call's limit and a second, so that a
    // call near its limit on a loaded machine is not taken for a slow one.
    double AlarmSeconds() const { return 2 * mOptions.callSeconds + 1; }
    // After the alarm, the time a child has to end by itself (a sanitizer
    // writing its report) before it is ended.
    static constexpr double kAlarmGrace = 10;
    // Wall-clock silence after which a child is ended: a call that waits
    // without working (its alarm counts processor time), with room for a
    // loaded machine; start-up has its own.
    static constexpr double kWatchdog = 90;
    static constexpr double kStartWatchdog = 600;
    double Watchdog() const { return std::max(kWatchdog, AlarmSeconds() + 20); }
    static std::string Seconds(double s) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", s);
        return text;
    }

    void Pump(std::vector<Child>& running) {
        std::vector<pollfd> fds;
        for (Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 500);
        for (size_t i = 0; i < running.size(); ++i) {
            if (fds[i].revents) Read(running[i]);
        }
        for (Child& c : running) {
            // Start-up (the context, the window, the system package) may
            // take long on a loaded machine: it has a watchdog of its own.
            const double limit = c.ready ? Watchdog() : kStartWatchdog;
            const bool pastAlarm = c.alarmed && Now() - c.alarmedAt > kAlarmGrace;
            if (c.fd >= 0 && !c.killed && (Now() - c.lastLine > limit || pastAlarm)) {
                c.killed = true;
                kill(-c.pid, SIGKILL);
            }
        }
        for (size_t i = 0; i < running.size();) {
            if (running[i].fd < 0) {
                Ended(running[i]);
                running.erase(running.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    const SweepRunOptions& mOptions;
    std::string mRoot;
    std::deque<Job> mQueue, mAloneQueue;
    std::vector<std::string> mFindings, mNotes;
    std::vector<SharedEnd> mSharedEnds;
    std::set<std::string> mAloneEndFound;
    std::map<std::string, int> mRestarts;
    std::vector<std::pair<double, std::string>> mClassSeconds;
    double mStartSeconds = 0, mStartCpu = 0, mChildCpu = 0;
    long mCalls = 0;
    size_t mClassesDone = 0, mSwept = 0;
    bool mFilled = false;
    int mStarted = 0, mStartFailures = 0;
    bool mStop = false;
    std::vector<std::pair<long, std::string>> mListed;  // the published classes, from the first worker
    int mRound = 0;
};

}  // namespace

int SweepRun(const SweepRunOptions& options) { return Runner(options).Run(); }
