// rudo_sweep: calls every method and class function of every class a new
// context publishes with hostile arguments derived from its letters, in
// worker processes under the sanitizers that take one class after another,
// and reports one line per call that crashed, hung, tripped a sanitizer,
// allocated past the limit or let a C++ exception escape. Exit code 0 when
// nothing was found.
//
//     rudo_sweep [--long] [--jobs N] [--call-seconds S] [--max-restarts N] [--keep-logs DIR] [--slowest N]
//                [--duration S] [CLASS...]
//     rudo_sweep --letters
//     rudo_sweep --docs
//
// The short mode (the test command's) puts each hostile value in one
// position at a time; --long adds more values, every pair of positions and
// every position at once. --duration S stops after S seconds (wall clock)
// with the report of what was swept, and sweeps again, the classes in
// another order, while time is left. Without a display a private Xvfb is
// started (the children open their window on it). --letters checks instead
// that every row reads only what its letters name (SweepLetters.h), --docs
// that the script reference's defaults and returns hold (SweepDocs.h).
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SweepChild.h"
#include "SweepDocs.h"
#include "SweepLetters.h"
#include "SweepRunner.h"
#include "testing/JBTestDisplay.h"

namespace {

std::string SelfPath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return argv0;
    path[n] = 0;
    return path;
}

// The children at once: JB_JOBS when set (the test command's job count),
// else the cores this process may use.
int DefaultJobs() {
    const char* given = std::getenv("JB_JOBS");
    if (given && std::atoi(given) > 0) return std::atoi(given);
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 2;
    return CPU_COUNT(&set);
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: rudo_sweep [--long] [--jobs N] [--call-seconds S] [--max-restarts N] [--keep-logs DIR] [--slowest N] "
        "[--duration S] [CLASS...]\n       rudo_sweep --letters\n       rudo_sweep --docs\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    SweepChildOptions child;
    SweepRunOptions run;
    run.jobs = DefaultJobs();
    run.systemPackage = RUDO_SYSTEM_PACKAGE;
    run.program = SelfPath(argv[0]);
    bool isChild = false, letters = false, docs = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--child") {
            isChild = true;
        } else if (a == "--letters") {
            letters = true;
        } else if (a == "--docs") {
            docs = true;
        } else if (a == "--long") {
            child.longMode = run.longMode = true;
        } else if (a == "--jobs") {
            const char* v = value();
            if (!v) return Usage();
            run.jobs = std::atoi(v);
        } else if (a == "--call-seconds") {
            const char* v = value();
            if (!v) return Usage();
            child.callSeconds = run.callSeconds = std::atof(v);
        } else if (a == "--max-restarts") {
            const char* v = value();
            if (!v) return Usage();
            run.maxRestarts = std::atoi(v);
        } else if (a == "--duration") {
            const char* v = value();
            if (!v || std::atof(v) <= 0) return Usage();
            run.durationSeconds = std::atof(v);
        } else if (a == "--slowest") {
            const char* v = value();
            if (!v) return Usage();
            run.slowest = std::atoi(v);
        } else if (a == "--keep-logs") {
            const char* v = value();
            if (!v) return Usage();
            run.keepLogs = v;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            run.classes.push_back(a);
        }
    }
    if (isChild) return SweepChildMain(child, argv[0]);
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) {
        std::fprintf(stderr, "sweep: no display: %s\n", why.c_str());
        return 2;
    }
    if (letters) return SweepLettersMain(run.systemPackage, argv[0]);
    if (docs) return SweepDocsMain(run.systemPackage, RUDO_SOURCE_DIR, argv[0]);
    return SweepRun(run);
}
