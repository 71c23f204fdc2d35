#include "jb-crypto/JBHashWriterChecksum.h"

#include <zlib.h>

namespace {

void StoreBigEndian(uint8_t out[4], uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

uint32_t Adler32Step(uint32_t value, const void* bytes, uint64_t size) {
    return static_cast<uint32_t>(adler32_z(value, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(size)));
}

// Both modes give the one standard value; zlib's sliced code computes it
// many times faster than a byte-at-a-time table, so both go through it.
uint32_t CRC32Step(uint32_t value, const void* bytes, uint64_t size) {
    return static_cast<uint32_t>(crc32_z(value, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(size)));
}

}  // namespace

JBHashWriterChecksum32::JBHashWriterChecksum32(uint32_t start, Step step) : mStart(start), mStep(step), mValue(start) {
    // The digest always mirrors the value: before any bytes, the start value.
    StoreBigEndian(mDigest, mValue);
}

JBHashWriterChecksum32::~JBHashWriterChecksum32() { Close(); }

void JBHashWriterChecksum32::InitHash() {
    mValue = mStart;
    StoreBigEndian(mDigest, mValue);
}

void JBHashWriterChecksum32::HashBytes(const void* bytes, uint64_t size) {
    mValue = mStep(mValue, bytes, size);
    StoreBigEndian(mDigest, mValue);
}

JBHashWriterAdler32::JBHashWriterAdler32() : JBHashWriterChecksum32(1, Adler32Step) {}

JBHashWriterCRC32::JBHashWriterCRC32() : JBHashWriterChecksum32(0, CRC32Step) {}
