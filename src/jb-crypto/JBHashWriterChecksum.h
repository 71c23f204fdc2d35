// Checksum writers: Adler-32 and CRC-32. Both keep a running 32-bit value,
// given out as the checksum and, big-endian, as the 4-byte digest. Their HMAC
// block is one byte.
#pragma once

#include "jb-crypto/JBHashWriter.h"

// What both checksums are: a start value and the step that folds bytes
// into the running value; the digest always mirrors the value.
class JBHashWriterChecksum32 : public JBHashWriter {
public:
    ~JBHashWriterChecksum32() override;

    void FinalizeHash() override {}
    void InitHash() override;
    uint32_t GetBlockSize() override { return 1; }
    uint32_t GetChecksum() override { return mValue; }
    const uint8_t* GetHash() override { return mDigest; }
    uint32_t GetHashSize() override { return 4; }
    void HashBytes(const void* bytes, uint64_t size) override;

protected:
    using Step = uint32_t (*)(uint32_t value, const void* bytes, uint64_t size);
    JBHashWriterChecksum32(uint32_t start, Step step);

private:
    const uint32_t mStart;
    const Step mStep;
    uint32_t mValue;
    uint8_t mDigest[4];
};

class JBHashWriterAdler32 : public JBHashWriterChecksum32 {
public:
    JBHashWriterAdler32();
};

class JBHashWriterCRC32 : public JBHashWriterChecksum32 {
public:
    // Two modes kept for scripts that name one; both give the same value,
    // computed by zlib.
    enum Mode : int32_t { MODE_TABLE = 0, MODE_ZLIB = 1 };

    JBHashWriterCRC32();

    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }

private:
    int32_t mMode = MODE_TABLE;
};
