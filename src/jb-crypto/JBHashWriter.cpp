/*
 * Runs the hashing and HMAC sequence common to the writers, leaving the digest itself to the
 * subclass. Opening drops any old key and restarts the digest; SetHMACKey then feeds in the inner
 * pad and WriteBytes adds the data. OnClose finishes that inner digest and, if a key is held,
 * hashes it again behind the outer pad.
 */
#include "jb-crypto/JBHashWriter.h"

#include "jb-core/jb_alloc.h"

#include <cstring>

void JBSecureZero(void* bytes, size_t size) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(bytes);
    while (size--) *p++ = 0;
}

// A subclass has to call Close() in its own destructor: OnClose needs its digest overrides, which
// are gone by now.
JBHashWriter::~JBHashWriter() { ReleaseHMACKey(); }

void JBHashWriter::ReleaseHMACKey() {
    if (mHMACKey) {
        JBSecureZero(mHMACKey, mHMACKeySize);
        jb_free(mHMACKey);
        mHMACKey = nullptr;
    }
    mHMACKeySize = 0;
}

uint32_t JBHashWriter::OnOpen() {
    ReleaseHMACKey();
    InitHash();
    return 0;
}

void JBHashWriter::OnClose() {
    FinalizeHash();
    if (!mHMACKey) return;

    const uint32_t block = mHMACKeySize;
    const uint32_t hashSize = GetHashSize() < kMaxHashSize ? GetHashSize() : kMaxHashSize;
    uint8_t outerPad[kMaxBlockSize];
    uint8_t inner[kMaxHashSize];
    for (uint32_t i = 0; i < block; ++i) outerPad[i] = mHMACKey[i] ^ 0x5c;
    // Copied out first, since InitHash may overwrite the buffer GetHash returns.
    std::memcpy(inner, GetHash(), hashSize);
    InitHash();
    HashBytes(outerPad, block);
    HashBytes(inner, hashSize);
    FinalizeHash();
    JBSecureZero(outerPad, sizeof outerPad);
    JBSecureZero(inner, sizeof inner);
    ReleaseHMACKey();
}

void JBHashWriter::SetHMACKey(const void* key, uint64_t size) {
    if (!mIsOpen) return;
    const uint32_t block = GetBlockSize();
    if (block == 0 || block > kMaxBlockSize) return;
    if (!key) size = 0;

    // A key longer than the block is replaced by its digest. The digest is
    // copied before the digest is started again, since starting clears it.
    uint8_t reduced[kMaxHashSize];
    const uint8_t* k = static_cast<const uint8_t*>(key);
    if (size > block) {
        InitHash();
        HashBytes(key, size);
        FinalizeHash();
        uint32_t hashSize = GetHashSize() < kMaxHashSize ? GetHashSize() : kMaxHashSize;
        std::memcpy(reduced, GetHash(), hashSize);
        InitHash();
        k = reduced;
        size = hashSize;
    }

    ReleaseHMACKey();
    // The zero fill pads a short key: 20 key bytes with a 64-byte block are followed by 44 zeros.
    mHMACKey = static_cast<uint8_t*>(jb_calloc(1, block));
    if (!mHMACKey) {
        JBSecureZero(reduced, sizeof reduced);
        return;
    }
    mHMACKeySize = block;
    // A checksum writer's block is one byte, shorter than its 4-byte digest:
    // never copy past the block.
    if (size > 0) std::memcpy(mHMACKey, k, size < block ? size_t(size) : size_t(block));

    uint8_t innerPad[kMaxBlockSize];
    for (uint32_t i = 0; i < block; ++i) innerPad[i] = mHMACKey[i] ^ 0x36;
    // A key that fits the block doesn't restart the digest, so this pad comes first in the inner
    // hash only if nothing was written since Open.
    HashBytes(innerPad, block);
    JBSecureZero(innerPad, sizeof innerPad);
    JBSecureZero(reduced, sizeof reduced);
}

uint32_t JBHashWriter::GetCaps() { return mTarget ? (mTarget->GetCaps() | JB_STREAM_CAN_WRITE) : JB_STREAM_CAN_WRITE; }

JBStreamResult JBHashWriter::WriteBytes(const void* buffer, uint64_t size) {
    uint64_t count = size;
    if (mTarget) count = mTarget->WriteBytes(buffer, size).size;
    // Keeps HashBytes inside the buffer if the target reports more bytes than it was given.
    if (count > size) count = size;
    if (count > 0) HashBytes(buffer, count);
    mCursor += count;
    if (mCursor > mLength) mLength = mCursor;
    return {JB_STREAM_OK, count};
}
