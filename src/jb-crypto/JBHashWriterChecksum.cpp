#include "jb-crypto/JBHashWriterChecksum.h"

#include <zlib.h>

namespace {

void StoreBigEndian(uint8_t out[4], uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Adler-32

JBHashWriterAdler32::~JBHashWriterAdler32() { Close(); }

void JBHashWriterAdler32::InitHash() {
    mValue = 1;
    // The digest always mirrors the value, so no bytes give 0 0 0 1.
    StoreBigEndian(mDigest, mValue);
}

void JBHashWriterAdler32::HashBytes(const void* bytes, uint64_t size) {
    mValue = static_cast<uint32_t>(adler32_z(mValue, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(size)));
    StoreBigEndian(mDigest, mValue);
}

// ---------------------------------------------------------------------------
// CRC-32

JBHashWriterCRC32::~JBHashWriterCRC32() { Close(); }

void JBHashWriterCRC32::InitHash() {
    mValue = 0;
    StoreBigEndian(mDigest, mValue);
}

void JBHashWriterCRC32::HashBytes(const void* bytes, uint64_t size) {
    // Both modes give the one standard value; zlib's sliced code computes it
    // many times faster than a byte-at-a-time table, so both go through it.
    mValue = static_cast<uint32_t>(crc32_z(mValue, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(size)));
    StoreBigEndian(mDigest, mValue);
}
