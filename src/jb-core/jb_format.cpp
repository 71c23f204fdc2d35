// Formatting into a growing heap buffer, and the core's printing.
#include "jb-core/jb_format.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "win32/JBWin32.h"

namespace {
// Formats printf-style text into a buffer that grows until it fits, and sends the core's printing
// through a replaceable function. jb_core_printf packs its arguments for jb_core_vprintf, which
// calls the installed function or, when none is set, the default. The default formats twice: once
// for the debug output, once for stdout.
std::atomic<JBVPrintfFunc> g_printFunc{nullptr};
}

extern "C" {

char* jb_vsnprintf_alloc(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer) return nullptr;
    char* block = buffer;
    char* heap = nullptr;
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        int result = std::vsnprintf(block, size, format, copy);
        va_end(copy);
        long long len = result < 0 ? -1 : result;
        size_t newSize;
        // With size 1024, a length of 1022 is accepted, while 1023 and 1024 both double to 2048.
        if (len == -1 || static_cast<unsigned long long>(len) == size ||
            static_cast<unsigned long long>(len) + 1 == size) {
            if (size > SIZE_MAX / 2) {
                std::free(heap);
                return nullptr;
            }
            newSize = size ? size * 2 : 2;
        } else if (static_cast<unsigned long long>(len) <= size) {
            return block;
        } else {
            // A length of 3000 gives 3002, so the next pass meets neither size nor size - 1 and
            // returns.
            newSize = static_cast<size_t>(len) + 2;
        }
        // heap is null on the first enlargement, which keeps realloc away from the caller's
        // buffer.
        char* grown = static_cast<char*>(heap ? std::realloc(heap, newSize) : std::malloc(newSize));
        if (!grown) {
            std::free(heap);
            return nullptr;
        }
        heap = block = grown;
        size = newSize;
    }
}

int jb_core_vprintf_default(const char* format, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    // The vfprintf below still needs args, so this pass consumes a copy.
    va_copy(copy, args);
    char* text = jb_vsnprintf_alloc(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (text) {
        win32::OutputDebugStringA(text);
        if (text != stackBuffer) std::free(text);
    }
    return std::vfprintf(stdout, format, args);
}

int jb_core_vprintf(const char* format, va_list args) {
    JBVPrintfFunc func = g_printFunc.load(std::memory_order_acquire);
    return func ? func(format, args) : jb_core_vprintf_default(format, args);
}

int jb_core_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = jb_core_vprintf(format, args);
    va_end(args);
    return result;
}

JBVPrintfFunc jb_set_core_vprintf_func(JBVPrintfFunc func) {
    return g_printFunc.exchange(func, std::memory_order_acq_rel);
}

}  // extern "C"
