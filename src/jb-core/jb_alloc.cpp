// Allocation floor.
#include "jb-core/jb_alloc.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "jb-core/jb_format.h"

namespace {

// Routes the allocation family through an installed hook table or the C runtime, chosen on each
// call, and answers a null result by running the out-of-memory handler. The try variants share the
// routing but skip the handler. Both globals are published with release and read with acquire, so
// a thread that sees a new table also sees the members filled in before its installation.
std::atomic<JBOutOfMemoryFunc> g_oomHandler{jb_out_of_memory};
std::atomic<const JBAllocHooks*> g_hooks{nullptr};

inline const JBAllocHooks* Hooks() { return g_hooks.load(std::memory_order_acquire); }

inline void* RawMalloc(size_t size) {
    const JBAllocHooks* hooks = Hooks();
    return hooks ? hooks->malloc_fn(size) : std::malloc(size);
}

}  // namespace

extern "C" {

void jb_run_out_of_memory_handler(void) {
    JBOutOfMemoryFunc handler = g_oomHandler.load(std::memory_order_acquire);
    // Null only after a caller installed null: the slot starts out holding jb_out_of_memory.
    if (!handler) std::abort();
    handler();
}

void* jb_malloc(size_t size) {
    void* block = RawMalloc(size);
    // A handler that returns lets the null reach the caller; nothing is retried.
    if (!block) jb_run_out_of_memory_handler();
    return block;
}

void* jb_calloc(size_t count, size_t size) {
    // Loaded once, so the test and the call use the same table even if another thread swaps it.
    const JBAllocHooks* hooks = Hooks();
    void* block = hooks ? hooks->calloc_fn(count, size) : std::calloc(count, size);
    if (!block) jb_run_out_of_memory_handler();
    return block;
}

void* jb_realloc(void* block, size_t size) {
    const JBAllocHooks* hooks = Hooks();
    void* result = hooks ? hooks->realloc_fn(block, size) : std::realloc(block, size);
    // realloc to 0 may free and answer null: that is no failure.
    if (!result && size != 0) jb_run_out_of_memory_handler();
    return result;
}

void jb_free(void* block) {
    const JBAllocHooks* hooks = Hooks();
    if (hooks) hooks->free_fn(block);
    else std::free(block);
}

void* jb_try_malloc(size_t size) { return RawMalloc(size); }

void* jb_try_calloc(size_t count, size_t size) {
    const JBAllocHooks* hooks = Hooks();
    return hooks ? hooks->calloc_fn(count, size) : std::calloc(count, size);
}

void jb_set_out_of_memory_func(JBOutOfMemoryFunc handler) { g_oomHandler.store(handler, std::memory_order_release); }

JBOutOfMemoryFunc jb_get_out_of_memory_func(void) { return g_oomHandler.load(std::memory_order_acquire); }

void jb_out_of_memory(void) {
    jb_core_printf("FATAL: Ran out of memory. Aborting.\n");
    jb_core_printf("NOTE: Provide your own OOM handler by calling jb_set_out_of_memory_func ().\n");
    // abort need not flush stdio buffers, so the messages could otherwise be lost.
    std::fflush(stdout);
    std::abort();
}

const JBAllocHooks* jb_set_alloc_hooks(const JBAllocHooks* hooks) {
    return g_hooks.exchange(hooks, std::memory_order_acq_rel);
}

}  // extern "C"
