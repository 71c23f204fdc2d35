// The Whirlpool hash writer over the project's own digest core: 64-byte
// digest, 64-byte HMAC block.
#pragma once

#include "jb-crypto/JBHashWriter.h"
#include "jb-crypto/JBWhirlpool.h"

class JBHashWriterWhirlpool : public JBHashWriter {
public:
    JBHashWriterWhirlpool();
    ~JBHashWriterWhirlpool() override;

    void FinalizeHash() override;
    void InitHash() override;
    uint32_t GetBlockSize() override { return 64; }
    uint32_t GetChecksum() override { return 0; }
    const uint8_t* GetHash() override { return mDigest; }
    uint32_t GetHashSize() override { return 64; }
    void HashBytes(const void* bytes, uint64_t size) override;

private:
    JBWhirlpoolState* mState = nullptr;  // jb_calloc'd at construction
    uint8_t mDigest[64] = {};
};
