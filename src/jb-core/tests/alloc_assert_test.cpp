// allocation and the OOM handler, assertions
// with their per-thread recovery point, jb_vsnprintf_alloc and the core's
// printing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "jb-core/jb_alloc.h"
#include "jb-core/jb_assert.h"
#include "jb-core/jb_format.h"
#include "win32/JBWin32.h"

namespace {

// Captures everything the core prints (the print hook) and the debugger copy.
std::string g_printed;
// Filled by the sink that DebugCapture installs. It is a global because the sink is a plain
// function pointer and cannot carry state of its own.
std::string g_debug;

// Print hook that formats into a local buffer and appends the result to g_printed. The return
// value is vsnprintf's, the full length of the text, so for more than 4095 characters it is larger
// than what was appended.
int CapturePrint(const char* format, va_list args) {
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    g_printed += buf;
    return n;
}

// Installs CapturePrint for the life of the object and puts the previous hook back afterwards.
// Captures may be nested, but they share g_printed, and each new one clears it.
struct PrintCapture {
    PrintCapture() {
        g_printed.clear();
        previous = jb_set_core_vprintf_func(&CapturePrint);
    }
    ~PrintCapture() { jb_set_core_vprintf_func(previous); }
    JBVPrintfFunc previous;
};

// Does the same for the debugger output as PrintCapture does for the print hook.
struct DebugCapture {
    DebugCapture() {
        g_debug.clear();
        previous = win32::SetDebugOutputSink([](const char* text) { g_debug += text; });
    }
    ~DebugCapture() { win32::SetDebugOutputSink(previous); }
    win32::DebugOutputSink previous;
};

// An allocator whose malloc/calloc/realloc fail on demand.
bool g_fail = false;
// Counts blocks released through the free hook; FailScope sets it back to zero.
int g_frees = 0;
JBAllocHooks g_failHooks = {
    [](size_t n) -> void* { return g_fail ? nullptr : std::malloc(n); },
    [](size_t a, size_t b) -> void* { return g_fail ? nullptr : std::calloc(a, b); },
    [](void* p, size_t n) -> void* {
        // A realloc to size 0 is passed on even while failing, because it is a release and not a
        // request for memory.
        if (g_fail && n != 0) return nullptr;
        return std::realloc(p, n);
    },
    [](void* p) {
        // Null pointers are not counted, so g_frees is the number of real blocks given back.
        if (p) ++g_frees;
        std::free(p);
    },
};

// Counts runs of CountingOom. That handler returns instead of aborting, which lets the tests see
// the null that the allocation function then gives back.
int g_oomCalls = 0;
void CountingOom() { ++g_oomCalls; }

// Installs the failing hooks and restores hooks and handler at the end. The handler is only saved
// here; a test that wants CountingOom installs it itself. The hooks sit on the C runtime's own
// functions, and failures start only when a test sets g_fail.
struct FailScope {
    FailScope() {
        g_fail = false;
        g_frees = 0;
        g_oomCalls = 0;
        previousHooks = jb_set_alloc_hooks(&g_failHooks);
        previousHandler = jb_get_out_of_memory_func();
    }
    ~FailScope() {
        g_fail = false;
        jb_set_alloc_hooks(previousHooks);
        jb_set_out_of_memory_func(previousHandler);
    }
    const JBAllocHooks* previousHooks;
    JBOutOfMemoryFunc previousHandler;
};

// Runs fn in a forked child with its standard output in a pipe; returns
// the child's wait status and fills *out.
template <class Fn>
int RunCaptured(Fn fn, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // Anything still buffered would be copied into the child by fork, and the child's own flush
    // would then write it into the pipe and into *out.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // From here on descriptor 1 is the pipe, so both stdio and direct writes to standard
        // output reach the parent.
        dup2(fds[1], 1);
        fn();
        std::fflush(stdout);
        // _exit skips the exit handlers and static destructors, so the child does not run the test
        // program's shutdown a second time. It does not flush stdio either, which is why the flush
        // comes first.
        _exit(0);
    }
    // The parent must drop its copy of the write end. The read loop ends only when no writer is
    // left, so with this one open it would wait forever.
    close(fds[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // The wait comes after the pipe is drained. The other way round, a child writing more than the
    // pipe can hold would block while the parent waits for it.
    waitpid(pid, &status, 0);
    return status;
}

// Turns a variadic call into the va_list that jb_vsnprintf_alloc takes. The result is the caller's
// buffer, a heap block the caller must release with free, or null.
char* Format(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* r = jb_vsnprintf_alloc(buffer, size, format, args);
    va_end(args);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Allocation.

TEST(Alloc, PlainAllocations) {
    void* a = jb_malloc(16);
    ASSERT_NE(a, nullptr);
    std::memset(a, 1, 16);
    a = jb_realloc(a, 64);
    ASSERT_NE(a, nullptr);
    // Byte 15 is the last one of the original 16, so this checks that the old contents came along
    // to the larger block.
    EXPECT_EQ(static_cast<unsigned char*>(a)[15], 1);
    jb_free(a);
    unsigned char* c = static_cast<unsigned char*>(jb_calloc(4, 8));
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(c[i], 0);
    jb_free(c);
    c = static_cast<unsigned char*>(jb_try_calloc(8, 4));
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(c[i], 0);
    jb_free(c);
    jb_free(nullptr);
}

TEST(Alloc, DefaultHandlerIsJbOutOfMemory) { EXPECT_EQ(jb_get_out_of_memory_func(), &jb_out_of_memory); }

TEST(Alloc, InstalledHandlerRunsOnFailureAndNullReturns) {
    FailScope scope;
    jb_set_out_of_memory_func(&CountingOom);
    g_fail = true;
    EXPECT_EQ(jb_malloc(10), nullptr);
    EXPECT_EQ(g_oomCalls, 1);
    EXPECT_EQ(jb_calloc(2, 10), nullptr);
    EXPECT_EQ(g_oomCalls, 2);
    // A realloc of null acts as a plain allocation, so failing it counts as running out of memory,
    // unlike the realloc to 0 below.
    EXPECT_EQ(jb_realloc(nullptr, 10), nullptr);
    EXPECT_EQ(g_oomCalls, 3);
    EXPECT_EQ(jb_try_malloc(10), nullptr);
    EXPECT_EQ(g_oomCalls, 3) << "jb_try_malloc never runs the handler";
    EXPECT_EQ(jb_try_calloc(2, 10), nullptr);
    EXPECT_EQ(g_oomCalls, 3) << "jb_try_calloc never runs the handler";
    // Allocation has to work again here: p must be a real block, so that the null from the next
    // realloc comes from the size 0 and not from the hook.
    g_fail = false;
    void* p = jb_malloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jb_realloc(p, 0), nullptr);
    EXPECT_EQ(g_oomCalls, 3) << "a realloc to 0 is no failure";
}

namespace {
// These hooks fail from the start without a flag. Free stays real, so blocks obtained before the
// hooks were installed can still be released.
JBAllocHooks g_nullHooks = {[](size_t) -> void* { return nullptr; }, [](size_t, size_t) -> void* { return nullptr; },
                            [](void*, size_t) -> void* { return nullptr; }, [](void* p) { std::free(p); }};
// Runs inside the death test's child process, so the hooks and the null handler it leaves behind
// do not reach the other tests.
void MallocWithoutHandler() {
    jb_set_alloc_hooks(&g_nullHooks);
    jb_set_out_of_memory_func(nullptr);
    jb_malloc(1);
}
}  // namespace

TEST(Alloc, NullHandlerAborts) { EXPECT_DEATH(MallocWithoutHandler(), ""); }

TEST(Alloc, DefaultHandlerPrintsTwoLinesAndAborts) {
    std::string out;
    int status = RunCaptured(
        [] {
            jb_set_alloc_hooks(&g_nullHooks);
            jb_malloc(1);
        },
        &out);
    // If jb_malloc returned, the child would go on to _exit(0) and would not count as signalled.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    // The child dies before RunCaptured's own flush, so the text arrives here only if it was
    // written out before the abort.
    EXPECT_EQ(out,
              "FATAL: Ran out of memory. Aborting.\n"
              "NOTE: Provide your own OOM handler by calling jb_set_out_of_memory_func ().\n");
}

TEST(Alloc, DefaultHandlerCopiesToDebugger) {
    std::string out;
    RunCaptured(
        [] {
            // A null hook selects the core's own printing. The sink below writes to the same
            // stdout stream, which makes the order of the two copies visible in one string.
            jb_set_core_vprintf_func(nullptr);
            win32::SetDebugOutputSink([](const char* text) { std::fputs(text, stdout); });
            std::fputs("[", stdout);
            jb_core_printf("x%dy", 5);
            std::fputs("]", stdout);
        },
        &out);
    // The debugger copy comes first, then standard output.
    EXPECT_EQ(out, "[x5yx5y]");
}

// ---------------------------------------------------------------------------
// Assertions.

TEST(Assert, PrintsAndReturnsWithoutRecoveryPoint) {
    PrintCapture capture;
    ASSERT_EQ(jb_get_assert_recovery(), nullptr);
    jb_assert_failed("0 == res", "HashBytes", "hash.cpp", 42);
    EXPECT_EQ(g_printed, "Assertion (0 == res) failed in function HashBytes, hash.cpp (42)\n");
    g_printed.clear();
    int res = 3;
    JB_ASSERT(0 == res);
    // Only the start is compared, because the macro fills in the function, file and line of this
    // very place.
    EXPECT_NE(g_printed.find("Assertion (0 == res) failed in function "), std::string::npos) << g_printed;
    g_printed.clear();
    JB_ASSERT(res == 3);
    EXPECT_EQ(g_printed, "");
}

namespace {
// Shows how far RunProtected got: 1 means it stopped at the assertion, 2 that it ran through. As a
// volatile, both stores are carried out even though the second overwrites the first.
volatile int g_reached = 0;
// With fire set, jb_assert_failed jumps back to the setjmp, which returns a second time with a
// nonzero value and leads into the else branch. The setjmp has to be in this function, since the
// jump needs a frame that has not returned yet.
void RunProtected(bool fire, int* jumped) {
    // The block must come from the jb_ allocator, because the recovery slot takes ownership and
    // frees it when it is replaced.
    void* rp = jb_set_assert_recovery(jb_calloc(1, JB_ASSERT_RECOVERY_SIZE));
    if (JB_ASSERT_SETJMP(rp) == 0) {
        g_reached = 1;
        if (fire) jb_assert_failed("x", "f", "file", 1);
        g_reached = 2;
        *jumped = 0;
    } else {
        *jumped = 1;
    }
    // Both branches come through here. This frees the block and keeps a later assertion from
    // jumping into a frame that is gone.
    jb_set_assert_recovery(nullptr);
}
}  // namespace

TEST(Assert, RecoveryPointJumpsBack) {
    PrintCapture capture;
    int jumped = -1;
    RunProtected(true, &jumped);
    EXPECT_EQ(jumped, 1);
    EXPECT_EQ(g_reached, 1);
    EXPECT_EQ(g_printed, "Assertion (x) failed in function f, file (1)\n");
    EXPECT_EQ(jb_get_assert_recovery(), nullptr);
    RunProtected(false, &jumped);
    EXPECT_EQ(jumped, 0);
    EXPECT_EQ(g_reached, 2);
}

TEST(Assert, SetRecoveryFreesPreviousAndReturnsStored) {
    FailScope scope;  // counts frees
    void* a = jb_calloc(1, JB_ASSERT_RECOVERY_SIZE);
    void* b = jb_calloc(1, JB_ASSERT_RECOVERY_SIZE);
    // The call returns the pointer just stored, not the previous one, which is what lets
    // RunProtected allocate and install in one expression.
    EXPECT_EQ(jb_set_assert_recovery(a), a);
    EXPECT_EQ(jb_get_assert_recovery(), a);
    EXPECT_EQ(g_frees, 0);
    // Storing b releases a, and storing null then releases b, so the test must not free either of
    // them itself.
    EXPECT_EQ(jb_set_assert_recovery(b), b);
    EXPECT_EQ(g_frees, 1);
    EXPECT_EQ(jb_set_assert_recovery(nullptr), nullptr);
    EXPECT_EQ(g_frees, 2);
    EXPECT_EQ(jb_get_assert_recovery(), nullptr);
}

TEST(Assert, RecoveryPointIsPerThread) {
    PrintCapture capture;
    // This block is never armed with a setjmp; it is there to be compared. If the other thread saw
    // it, its assertion would jump through a zeroed buffer.
    void* mine = jb_set_assert_recovery(jb_calloc(1, JB_ASSERT_RECOVERY_SIZE));
    std::atomic<int> otherSaw{-1};
    std::atomic<int> otherReturned{0};
    std::atomic<int> otherJumped{-1};
    std::thread other([&] {
        otherSaw = jb_get_assert_recovery() == nullptr ? 0 : 1;
        // No recovery point in this thread: returns.
        jb_assert_failed("other", "thread", "t.cpp", 7);
        otherReturned = 1;
        // Its own recovery point.
        int jumped = -1;
        RunProtected(true, &jumped);
        otherJumped = jumped;
    });
    // The join comes before the results are read, and it also ends the other thread's writes to
    // g_printed and g_reached.
    other.join();
    EXPECT_EQ(otherSaw, 0);
    EXPECT_EQ(otherReturned, 1);
    EXPECT_EQ(otherJumped, 1);
    EXPECT_EQ(jb_get_assert_recovery(), mine) << "the other thread's changes do not touch this thread";
    jb_set_assert_recovery(nullptr);
}

// ---------------------------------------------------------------------------
// jb_vsnprintf_alloc.

TEST(VsnprintfAlloc, FitsInBuffer) {
    char buf[32];
    char* r = Format(buf, sizeof buf, "%s-%d", "abc", 12);
    EXPECT_EQ(r, buf);
    EXPECT_STREQ(r, "abc-12");
}

TEST(VsnprintfAlloc, NullBufferGivesNull) { EXPECT_EQ(Format(nullptr, 16, "x"), nullptr); }

TEST(VsnprintfAlloc, GrowsIntoHeapLeavingBufferAlone) {
    char buf[8];
    std::memset(buf, 'Q', sizeof buf);
    // With the two brackets the text has 5002 characters, so one doubling is not enough: by
    // doubling alone, 8 has to grow to 8192.
    std::string longText(5000, 'z');
    char* r = Format(buf, sizeof buf, "<%s>", longText.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, buf);
    EXPECT_EQ(std::string(r), "<" + longText + ">");
    free(r);
}

TEST(VsnprintfAlloc, BoundaryLengthsFollowTheGrowthRule) {
    // len == size - 1: doubled (a heap block) although it would fit.
    char buf[8];
    // Seven characters and the terminator fill the 8 bytes exactly, yet the result moves to the
    // heap. The buffer is used only up to size - 2 characters, here 6.
    char* r = Format(buf, 8, "%s", "1234567");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, buf);
    EXPECT_STREQ(r, "1234567");
    free(r);
    // len == size - 2: fits.
    r = Format(buf, 8, "%s", "123456");
    EXPECT_EQ(r, buf);
    EXPECT_STREQ(r, "123456");
    // len == size: doubled.
    r = Format(buf, 8, "%s", "12345678");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, buf);
    EXPECT_STREQ(r, "12345678");
    free(r);
    // Empty text.
    r = Format(buf, 8, "%s", "");
    EXPECT_EQ(r, buf);
    EXPECT_STREQ(r, "");
}

TEST(VsnprintfAlloc, GrownBlockIsCRuntimeBlock) {
    // The grown block comes from the C runtime (not the jb_ hooks).
    FailScope scope;
    // With the hooks failing, a block requested through them would be null, so a usable result
    // proves that the growth goes past them.
    g_fail = true;
    char buf[4];
    char* r = Format(buf, sizeof buf, "%s", "a much longer text");
    ASSERT_NE(r, nullptr);
    std::free(r);
}

// ---------------------------------------------------------------------------
// The core's printing.

TEST(CorePrint, DefaultCopiesLongTextWholeToDebuggerAndStdout) {
    std::string longText(3000, 'k');
    std::string out;
    int status = RunCaptured(
        [&] {
            jb_set_core_vprintf_func(nullptr);
            static std::string debug;
            // The sink is a plain function pointer, so the lambda can capture nothing; that is why
            // the string it fills is static.
            win32::SetDebugOutputSink([](const char* text) { debug += text; });
            jb_core_printf("%s|", longText.c_str());
            std::fflush(stdout);
            // The verdict is sent through the same pipe after the text, since the child's
            // variables cannot be read from the parent.
            std::fputs(debug == longText + "|" ? "DEBUG-OK" : "DEBUG-BAD", stdout);
        },
        &out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, longText + "|DEBUG-OK");
}

TEST(CorePrint, HookReplacesAndRestores) {
    {
        PrintCapture capture;
        // The 3 is the hook's own return value, handed through by jb_core_printf.
        EXPECT_EQ(jb_core_printf("a%cb", '-'), 3);
        EXPECT_EQ(g_printed, "a-b");
    }
    // Setting a hook returns the one it replaces, so this null shows that PrintCapture put the
    // default back.
    JBVPrintfFunc now = jb_set_core_vprintf_func(nullptr);
    EXPECT_EQ(now, nullptr);
}
