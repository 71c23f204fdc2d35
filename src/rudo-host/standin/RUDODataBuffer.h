// Stand-in for the data buffer of the data utilities: only what the host
// interface needs to read a script (load a file or bytes, inflate, lock).
// The full, Lua-visible buffer replaces it when the data utilities land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class RUDODataBuffer {
public:
    // Replaces the content with a copy of the bytes.
    void Load(const void* bytes, size_t size);
    // Reads a whole file through the stdio layer; false when it cannot be opened
    // or read completely.
    bool Load(const char* fileName);
    // Inflates the content in place (negative window bits: raw deflate data).
    // False, content unchanged, when the data does not inflate completely.
    bool Inflate(int windowBits);

    // Enters the mutex and gives the bytes; Unlock leaves it.
    void Lock(uint8_t** bytes, size_t* size);
    void Unlock();
    size_t Size();

private:
    std::recursive_mutex mMutex;
    std::vector<uint8_t> mBytes;
};
