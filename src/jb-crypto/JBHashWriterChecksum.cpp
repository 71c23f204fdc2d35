#include "jb-crypto/JBHashWriterChecksum.h"

#include <zlib.h>

namespace {

void StoreBigEndian(uint8_t out[4], uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

struct CRCTable {
    uint32_t t[256];
    CRCTable() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
    }
};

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

uint32_t JBHashWriterCRC32::TableCRC32(uint32_t crc, const void* bytes, uint64_t size) {
    static const CRCTable table;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    crc = ~crc;
    while (size--) crc = table.t[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void JBHashWriterCRC32::InitHash() {
    mValue = 0;
    StoreBigEndian(mDigest, mValue);
}

void JBHashWriterCRC32::HashBytes(const void* bytes, uint64_t size) {
    if (mMode == MODE_ZLIB)
        mValue = static_cast<uint32_t>(crc32_z(mValue, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(size)));
    else mValue = TableCRC32(mValue, bytes, size);
    StoreBigEndian(mDigest, mValue);
}
