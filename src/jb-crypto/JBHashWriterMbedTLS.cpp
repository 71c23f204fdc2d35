/*
 * Computes the digests through one OpenSSL context per writer. The constructor looks the name up
 * in a table, takes the matching shared implementation, binds it to the context and allocates the
 * digest buffer; only then is the writer marked ready. InitHash, HashBytes and FinalizeHash do
 * nothing without that flag, so a failed setup leaves an inert writer.
 */
#include "jb-crypto/JBHashWriterMbedTLS.h"

#include "jb-core/jb_alloc.h"
#include "jb-core/jb_assert.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

const char* const kSourceName = "src/jb-crypto/JBHashWriterMbedTLS";

struct DigestName {
    const char* name;  // the writer's name, matched exactly
    uint32_t blockSize;
};

// An entry's position is also its index in the fetched table. GetBlockSize hands out blockSize as
// the HMAC block, so it must match the algorithm.
const DigestName kDigestNames[] = {
    {"MD5", 64}, {"SHA1", 64}, {"SHA224", 64}, {"SHA256", 64}, {"SHA384", 128}, {"SHA512", 128},
};
constexpr int kDigestCount = int(sizeof(kDigestNames) / sizeof(kDigestNames[0]));

// The library's digest implementations, fetched once for the process: a
// fetch walks the provider tables under a lock, too slow to repeat for
// every writer. They stay until the process ends.
EVP_MD* const* FetchedDigests() {
    // A function-local static is initialised once even when threads race here. A failed fetch
    // stays null and isn't tried again; the constructor checks for it.
    static EVP_MD* const* table = [] {
        static EVP_MD* mds[kDigestCount];
        for (int i = 0; i < kDigestCount; ++i) mds[i] = EVP_MD_fetch(nullptr, kDigestNames[i].name, nullptr);
        return mds;
    }();
    return table;
}

int DigestIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kDigestCount; ++i)
        if (0 == std::strcmp(name, kDigestNames[i].name)) return i;
    return -1;
}

}  // namespace

JBHashWriterMbedTLS::JBHashWriterMbedTLS(const char* name) {
    int index = DigestIndex(name);
    const EVP_MD* md = index < 0 ? nullptr : FetchedDigests()[index];
    if (!md) {
        jb_assert_failed("md", "JBHashWriterMbedTLS::JBHashWriterMbedTLS", kSourceName, __LINE__);
        return;
    }
    mContext = EVP_MD_CTX_new();
    // Binding the digest here lets InitHash restart it without naming a type. A null context also
    // gives -1.
    int res = mContext && 1 == EVP_DigestInit_ex2(mContext, md, nullptr) ? 0 : -1;
    if (0 != res) {
        jb_assert_failed("0 == res", "JBHashWriterMbedTLS::JBHashWriterMbedTLS", kSourceName, __LINE__);
        return;
    }
    mDigestSize = static_cast<uint32_t>(EVP_MD_get_size(md));
    mBlockSize = kDigestNames[index].blockSize;
    mDigest = static_cast<uint8_t*>(jb_calloc(1, mDigestSize));
    mReady = mDigest != nullptr;
}

JBHashWriterMbedTLS::~JBHashWriterMbedTLS() {
    // Has to come before the frees: closing can still finalise through mContext into mDigest.
    Close();
    if (mContext) {
        EVP_MD_CTX_free(mContext);  // clears the context's state before freeing it
        mContext = nullptr;
    }
    if (mDigest) {
        JBSecureZero(mDigest, mDigestSize);
        jb_free(mDigest);
        mDigest = nullptr;
    }
}

void JBHashWriterMbedTLS::InitHash() {
    if (!mReady) return;
    // The context keeps its digest: a null type restarts it.
    int res = 1 == EVP_DigestInit_ex2(mContext, nullptr, nullptr) ? 0 : -1;
    if (0 != res) jb_assert_failed("0 == res", "JBHashWriterMbedTLS::InitHash", kSourceName, __LINE__);
}

void JBHashWriterMbedTLS::HashBytes(const void* bytes, uint64_t size) {
    if (!mReady) return;
    int res = 1 == EVP_DigestUpdate(mContext, bytes, static_cast<size_t>(size)) ? 0 : -1;
    if (0 != res) jb_assert_failed("0 == res", "JBHashWriterMbedTLS::HashBytes", kSourceName, __LINE__);
}

void JBHashWriterMbedTLS::FinalizeHash() {
    if (!mReady) return;
    // The length output is null because mDigestSize already holds it. Afterwards the context takes
    // no more bytes until InitHash.
    int res = 1 == EVP_DigestFinal_ex(mContext, mDigest, nullptr) ? 0 : -1;
    if (0 != res) jb_assert_failed("0 == res", "JBHashWriterMbedTLS::FinalizeHash", kSourceName, __LINE__);
}
