// Assertion report with its per-thread recovery point.
#include "jb-core/jb_assert.h"

#include <csetjmp>

#include "jb-core/jb_alloc.h"
#include "jb-core/jb_format.h"
#include "win32/JBWin32.h"

static_assert(sizeof(jmp_buf) <= JB_ASSERT_RECOVERY_SIZE, "a recovery block must hold a jmp_buf");

namespace {

// The thread-local slot of the recovery point: allocated once before main
// (the global below forces it) and released at process exit.
struct RecoverySlot {
    win32::DWORD index;
    RecoverySlot() : index(win32::TlsAlloc()) {}
    ~RecoverySlot() {
        win32::DWORD old = index;
        index = win32::TLS_OUT_OF_INDEXES;  // late asserts see no recovery point
        win32::TlsFree(old);
    }
};

RecoverySlot& Slot() {
    static RecoverySlot slot;
    return slot;
}

// Allocates the slot at start-up.
const win32::DWORD g_slotAtStart = Slot().index;

}  // namespace

extern "C" {

void* jb_get_assert_recovery(void) { return win32::TlsGetValue(Slot().index); }

void* jb_set_assert_recovery(void* buffer) {
    win32::DWORD index = Slot().index;
    void* previous = win32::TlsGetValue(index);
    if (previous) jb_free(previous);
    win32::TlsSetValue(index, buffer);
    return buffer;
}

void jb_assert_failed(const char* expression, const char* function, const char* file, int line) {
    jb_core_printf("Assertion (%s) failed in function %s, %s (%d)\n", expression, function, file, line);
    void* recovery = jb_get_assert_recovery();
    if (recovery) longjmp(*static_cast<jmp_buf*>(recovery), 1);
}

}  // extern "C"
