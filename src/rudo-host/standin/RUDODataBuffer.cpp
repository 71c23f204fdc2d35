/*
 * Keeps a byte vector behind a recursive mutex. The loads and the inflate replace the content
 * whole, and a failed file read or inflate leaves the old bytes in place. Lock hands out a raw
 * pointer into the vector and keeps the mutex held until Unlock, so both belong on one thread; a
 * Load or Inflate in between can make that pointer stale.
 */
#include "rudo-host/standin/RUDODataBuffer.h"

#include <zlib.h>

#include <cstring>

#include "jb-vfs/JBVfsStdio.h"

void RUDODataBuffer::Load(const void* bytes, size_t size) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A null pointer gives an empty buffer, whatever size says.
    mBytes.assign(p, p + (p ? size : 0));
}

bool RUDODataBuffer::Load(const char* fileName) {
    JBVfsFile* f = fileName ? jb_fopen(fileName, "rb") : nullptr;
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    bool ok = true;
    for (;;) {
        size_t n = jb_fread(chunk, 1, sizeof chunk, f);
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short read is the end or an error, and jb_ferror tells which; a file of exactly 16384
        // bytes needs a second read giving 0.
        if (n < sizeof chunk) {
            ok = jb_ferror(f) == 0;
            break;
        }
    }
    jb_fclose(f);
    if (!ok) return false;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mBytes.swap(bytes);
    return true;
}

bool RUDODataBuffer::Inflate(int windowBits) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, windowBits) != Z_OK) return false;
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    z.next_in = mBytes.data();
    z.avail_in = static_cast<uInt>(mBytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    // Input that stops early ends the loop with Z_BUF_ERROR, so a cut stream never replaces the
    // content.
    if (rc != Z_STREAM_END) return false;
    mBytes.swap(out);
    return true;
}

void RUDODataBuffer::Lock(uint8_t** bytes, size_t* size) {
    mMutex.lock();
    if (bytes) *bytes = mBytes.data();
    if (size) *size = mBytes.size();
}

void RUDODataBuffer::Unlock() { mMutex.unlock(); }

size_t RUDODataBuffer::Size() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mBytes.size();
}
