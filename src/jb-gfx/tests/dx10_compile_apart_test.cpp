// A compile's child process is judged by the processor time it uses and by
// whether it stands still, never by the wall clock: a child that is only
// slow (here: one that waits, as a compile does for a processor on a busy
// machine) is waited for; one that spins or sleeps for ever is stopped, and
// the text says what was waited for.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "d3d10/D3DCompileApart.h"

namespace {

// Spends processor time for ever.
bool Spin(std::string&) {
    volatile unsigned long n = 0;
    for (;;) n = n + 1;
}

// Takes three seconds of wall time and next to no processor time, then answers.
bool Slow(std::string& text) {
    timespec t = {3, 0};
    while (nanosleep(&t, &t) != 0) {}
    text = "slow answer";
    return true;
}

// Sleeps for ever.
bool Stuck(std::string&) {
    for (;;) pause();
}

struct ApartCase {
    const char* name;
    bool (*work)(std::string&);
    D3DCompileLimits limits;
    bool finished;
    const char* text;  // what the answer's text holds
};

TEST(DX10CompileApart, IsJudgedByProcessorTimeAndStandingStillNotByTheClock) {
    const ApartCase cases[] = {
        {"a slow child, past a 1 s processor-time limit and asleep for less than the limit",
         Slow,
         {1, 10},
         true,
         "slow answer"},
        {"a spinning child", Spin, {1, 0}, false, "s of processor time without finishing (a compile's limit is 1 s)"},
        {"a child asleep for ever", Stuck, {60, 2}, false, "stood still (asleep, using no processor time) for 2 s"},
    };
    for (const ApartCase& c : cases) {
        const D3DCompileApartResult r = D3DCompileApart(c.work, c.limits);
        EXPECT_EQ(r.finished, c.finished) << c.name << ": " << r.text;
        EXPECT_NE(r.text.find(c.text), std::string::npos) << c.name << ": " << r.text;
        if (c.finished) {
            EXPECT_TRUE(r.ok) << c.name;
        }
    }
}

}  // namespace
