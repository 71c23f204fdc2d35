// The engine's allocation floor: the jb_malloc family and the
// installable out-of-memory handler. C-compatible.
//
//   jb_malloc / jb_calloc / jb_realloc  the C runtime's functions; when they
//       fail (null result; a jb_realloc to size 0 is not a failure) the
//       out-of-memory handler runs and then null is returned.
//   jb_free                             the C runtime's free.
//   jb_set_out_of_memory_func (f)       installs the handler; null means abort.
//   jb_out_of_memory                    the default handler: prints
//       "FATAL: Ran out of memory. Aborting.\n" and
//       "NOTE: Provide your own OOM handler by calling jb_set_out_of_memory_func ().\n"
//       (through jb_core_printf, see jb_format.h) and aborts.
//
// Extras of this implementation (beyond the plain C family):
//   jb_try_malloc    allocates like jb_malloc but never runs the handler: it
//                    just returns null (the lean containers use it so that
//                    their resize can answer 2 instead of aborting).
//   jb_try_calloc    the same for jb_calloc (zeroed, and null when count *
//                    size overflows).
//   jb_run_out_of_memory_handler   runs the installed handler (abort if none).
//   jb_set_alloc_hooks             routes the four functions through caller
//                    functions instead of the C runtime, so tests can inject
//                    failing allocators. Null restores the C runtime.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*JBOutOfMemoryFunc)(void);

void* jb_malloc(size_t size);
void* jb_calloc(size_t count, size_t size);
void* jb_realloc(void* block, size_t size);
void jb_free(void* block);

void jb_set_out_of_memory_func(JBOutOfMemoryFunc handler);
JBOutOfMemoryFunc jb_get_out_of_memory_func(void);
void jb_out_of_memory(void);
void jb_run_out_of_memory_handler(void);

void* jb_try_malloc(size_t size);
void* jb_try_calloc(size_t count, size_t size);

// Allocation hooks (for tests). The struct must outlive its installation;
// every member must be set. Blocks must be freed by the hooks' free that
// was current when they were allocated, so install hooks only around code
// whose blocks do not outlive them (or whose hooks delegate to the C
// runtime for the blocks they do not fail).
typedef struct JBAllocHooks {
    void* (*malloc_fn)(size_t size);
    void* (*calloc_fn)(size_t count, size_t size);
    void* (*realloc_fn)(void* block, size_t size);
    void (*free_fn)(void* block);
} JBAllocHooks;

// Returns the hooks it replaces (null: the C runtime).
const JBAllocHooks* jb_set_alloc_hooks(const JBAllocHooks* hooks);

#ifdef __cplusplus
}
#endif
