/*
 * Allocates, grows and releases the byte buffers that the header's inline methods write into. A
 * buffer is either embedded in another object, with Init and Free called on it directly, or a heap
 * block made by LuaJsonBufferNew and taken down by LuaJsonBufferDelete. Both kinds reach Grow
 * through Reserve when their room runs out.
 */
#include "rudo-luaext/LuaJsonBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "jb-core/jb_alloc.h"

namespace {

[[noreturn]] void Die(const char* message) {
    fprintf(stderr, "%s\n", message);
    exit(-1);
}

}  // namespace

void LuaJsonBuffer::Init(size_t len) {
    if (len == 0) len = 1024;
    data = static_cast<char*>(jb_malloc(len));
    if (!data) Die("Out of memory");
    size = len;
    length = 0;
    increment = -2;
    dynamic = false;
    reallocs = 0;
}

void LuaJsonBuffer::Free() {
    jb_free(data);
    data = nullptr;
    // Init must run before the buffer is written again, since Reserve's size - length - 1 wraps
    // around when size is zero.
    size = length = 0;
}

void LuaJsonBuffer::Grow(size_t needed) {
    // A request that wrapped around is a length overflow, not a size.
    if (needed == 0 || needed < length) Die("BUG: Invalid strbuf length requested");
    size_t newSize = size ? size : 1;
    // From 1024, a request for 3000 bytes passes 2048 and settles on 4096. The check stops a
    // doubling that would wrap around.
    while (newSize < needed) {
        if (newSize > (static_cast<size_t>(-1) >> 1)) Die("BUG: Invalid strbuf length requested");
        newSize *= 2;
    }
    char* grown = static_cast<char*>(jb_realloc(data, newSize));
    if (!grown) Die("Out of memory");
    // The block may have moved, so pointers into the old data are invalid after this.
    data = grown;
    size = newSize;
    reallocs++;
}

LuaJsonBuffer* LuaJsonBufferNew(size_t len) {
    void* block = jb_malloc(sizeof(LuaJsonBuffer));
    if (!block) Die("Out of memory");
    LuaJsonBuffer* buffer = new (block) LuaJsonBuffer();
    buffer->Init(len);
    buffer->dynamic = true;
    return buffer;
}

void LuaJsonBufferDelete(LuaJsonBuffer* buffer) {
    if (!buffer) return;
    buffer->Free();
    buffer->~LuaJsonBuffer();
    jb_free(buffer);
}
