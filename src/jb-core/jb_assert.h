// The engine's assertion report with its per-thread recovery point
//. C-compatible.
//
//   jb_assert_failed (expression, function, file, line) prints
//       "Assertion (%s) failed in function %s, %s (%d)\n"
//   through jb_core_printf (jb_format.h). If the calling thread has a
//   recovery point it then long-jumps to it with the value 1; otherwise it
//   returns and the caller goes on.
//
//   jb_set_assert_recovery (buffer) frees the thread's previous recovery
//   block with jb_free (when there is one), stores the new pointer (null
//   clears it) and returns the pointer it stored.
//
// Protecting a region (the block is a zeroed 256-byte heap block used as a
// jmp_buf):
//
//     void* rp = jb_set_assert_recovery (jb_calloc (1, JB_ASSERT_RECOVERY_SIZE));
//     if (JB_ASSERT_SETJMP (rp) == 0) {
//         ... region: a failing JB_ASSERT jumps back with 1 ...
//     } else {
//         ... an assertion fired inside the region ...
//     }
//     jb_set_assert_recovery (NULL);   // frees the block
//
// The long jump skips C++ destructors between the assertion and the
// setjmp; keep protected regions free of objects that need them.
#pragma once

#include <setjmp.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JB_ASSERT_RECOVERY_SIZE 256

void jb_assert_failed(const char* expression, const char* function, const char* file, int line);
void* jb_set_assert_recovery(void* buffer);
void* jb_get_assert_recovery(void);

#ifdef __cplusplus
}
#endif

#define JB_ASSERT_SETJMP(buffer) setjmp(*(jmp_buf*)(buffer))

// Always active (also in release builds), as the engine's reports are.
#define JB_ASSERT(expression) ((expression) ? (void)0 : jb_assert_failed(#expression, __func__, __FILE__, __LINE__))
