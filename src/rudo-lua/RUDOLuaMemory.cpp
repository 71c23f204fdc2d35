// The heap settings of RUDOLuaMemory.h.
#include "rudo-lua/RUDOLuaMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool RUDOKeepFreedMemory() {
#if defined(__GLIBC__)
    // Setting either also stops the allocator from moving both thresholds
    // by itself as large blocks come and go.
    bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kRUDOKeptFreedMemory)) == 1;
    bool mmap = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kRUDOHeapBlockLimit)) == 1;
    return trim && mmap;
#else
    return false;
#endif
}
