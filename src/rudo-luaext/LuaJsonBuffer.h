// The growable byte buffer of the JSON module: the encoder's output and the
// decoder's string scratch. Its size doubles until a request fits. Memory
// comes from the engine's allocation layer; a failure there ends the process
// (there is no way to report it from inside a half-written value).
#pragma once

#include <cstddef>
#include <cstring>

struct LuaJsonBuffer {
    char* data = nullptr;
    size_t size = 0;
    size_t length = 0;
    int increment = -2;  // always doubling
    bool dynamic = false;
    int reallocs = 0;

    void Init(size_t len);
    void Free();

    // Room for k more bytes and a terminator.
    void Reserve(size_t k) {
        if (size - length - 1 < k) Grow(length + k + 1);
    }
    void Append(const char* s, size_t n) {
        Reserve(n);
        memcpy(data + length, s, n);
        length += n;
    }
    void AppendChar(char c) {
        Reserve(1);
        data[length++] = c;
    }
    // Only after Reserve.
    void AppendUnsafe(const char* s, size_t n) {
        memcpy(data + length, s, n);
        length += n;
    }
    void AppendCharUnsafe(char c) { data[length++] = c; }
    void Reset() { length = 0; }

private:
    void Grow(size_t needed);
};

LuaJsonBuffer* LuaJsonBufferNew(size_t len);
void LuaJsonBufferDelete(LuaJsonBuffer* buffer);
