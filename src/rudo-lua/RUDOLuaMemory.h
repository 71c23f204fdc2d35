// How the C library's allocator keeps what a collection gives back.
//
// The host stops the collector during a step: a step may make a burst of
// objects (hundreds of thousands of them, tens of megabytes) that live until
// the collection at its end. A heap that hands the freed memory back to the
// system at once makes the next burst fault every page in again, one page
// at a time (each fault costs about as much as making a small object);
// RUDOKeepFreedMemory makes the heap keep it instead, up to a bound.
#pragma once

#include <cstddef>

// The most free memory the heap keeps at its top for later allocations
// instead of giving it back to the system, in bytes.
constexpr size_t kRUDOKeptFreedMemory = size_t(256) << 20;
// Blocks up to this size come from the heap (the allocator's own limit for
// it), not from mappings of their own.
constexpr size_t kRUDOHeapBlockLimit = size_t(32) << 20;

// Sets the C library's allocator to keep freed memory (up to
// kRUDOKeptFreedMemory) and to serve blocks up to kRUDOHeapBlockLimit from
// its heap rather than from mappings of their own, which go back to the
// system as each is freed (a growing table's array, an image's pixels).
// The host calls it once as it starts, before its threads; false when the
// allocator refused a setting (the others are still made) or has none.
bool RUDOKeepFreedMemory();
