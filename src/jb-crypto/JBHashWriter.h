// JBHashWriter: a stream adapter that hashes every byte written through it
// while passing the bytes on to its target (with no target it is a pure
// hashing sink). Open starts a fresh digest, Close finishes it; the result
// stays readable after Close until the next Open.
//
// HMAC (RFC 2104): call SetHMACKey right after Open, before any data. The key
// lives only until Close; a writer opened again is a plain digest.
#pragma once

#include "jb-stream/JBStreamAdapter.h"

#include <cstdint>

class JBHashWriter : public JBStreamAdapter {
public:
    JBHashWriter() = default;
    ~JBHashWriter() override;

    // Adapter hooks: OnClose finalises (and runs the HMAC outer pass);
    // OnOpen starts a new digest and answers 0.
    void OnClose() override;
    uint32_t OnOpen() override;

    // Own virtual operations, in slot order.
    virtual void FinalizeHash() = 0;       // finish into the digest buffer
    virtual void InitHash() = 0;           // start a new digest
    virtual uint32_t GetBlockSize() = 0;   // the HMAC block in bytes
    virtual uint32_t GetChecksum() = 0;    // running checksum; 0 for digests
    virtual const uint8_t* GetHash() = 0;  // the digest bytes
    virtual uint32_t GetHashSize() = 0;    // digest size in bytes
    virtual void HashBytes(const void* bytes, uint64_t size) = 0;

    // Makes the open writer an HMAC with this key; ignored when closed.
    void SetHMACKey(const void* key, uint64_t size);
    bool HasHMACKey() const { return mHMACKey != nullptr; }

    // JBStream: the target's capabilities with write added (2 without one);
    // writes go to the target first and only the bytes it took are hashed.
    uint32_t GetCaps() override;
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

    // The largest block and digest of the family.
    static constexpr uint32_t kMaxBlockSize = 128;
    static constexpr uint32_t kMaxHashSize = 64;

protected:
    void ReleaseHMACKey();

    uint8_t* mHMACKey = nullptr;  // one block, jb_calloc'd; null without a key
    uint32_t mHMACKeySize = 0;    // its size (the block size when it was set)
};

// Clears memory that held key material, in a way the compiler keeps.
void JBSecureZero(void* bytes, size_t size);
