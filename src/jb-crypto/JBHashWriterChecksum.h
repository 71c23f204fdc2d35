// Checksum writers: Adler-32 and CRC-32. Both keep a running 32-bit value,
// given out as the checksum and, big-endian, as the 4-byte digest. Their HMAC
// block is one byte.
#pragma once

#include "jb-crypto/JBHashWriter.h"

class JBHashWriterAdler32 : public JBHashWriter {
public:
    JBHashWriterAdler32() = default;
    ~JBHashWriterAdler32() override;

    void FinalizeHash() override {}
    void InitHash() override;
    uint32_t GetBlockSize() override { return 1; }
    uint32_t GetChecksum() override { return mValue; }
    const uint8_t* GetHash() override { return mDigest; }
    uint32_t GetHashSize() override { return 4; }
    void HashBytes(const void* bytes, uint64_t size) override;

private:
    uint32_t mValue = 1;
    uint8_t mDigest[4] = {0, 0, 0, 1};
};

class JBHashWriterCRC32 : public JBHashWriter {
public:
    // Two modes kept for scripts that name one; both give the same value,
    // computed by zlib.
    enum Mode : int32_t { MODE_TABLE = 0, MODE_ZLIB = 1 };

    JBHashWriterCRC32() = default;
    ~JBHashWriterCRC32() override;

    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }

    void FinalizeHash() override {}
    void InitHash() override;
    uint32_t GetBlockSize() override { return 1; }
    uint32_t GetChecksum() override { return mValue; }
    const uint8_t* GetHash() override { return mDigest; }
    uint32_t GetHashSize() override { return 4; }
    void HashBytes(const void* bytes, uint64_t size) override;

private:
    int32_t mMode = MODE_TABLE;
    uint32_t mValue = 0;
    uint8_t mDigest[4] = {0, 0, 0, 0};
};
