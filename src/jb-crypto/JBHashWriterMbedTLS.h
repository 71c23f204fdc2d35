// Message-digest hash writers over the crypto library's generic digest
// interface: MD5, SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512. A name the
// library does not know, or a call it refuses, is an assertion failure.
#pragma once

#include "jb-crypto/JBHashWriter.h"

struct mbedtls_md_context_t;
struct mbedtls_md_info_t;

class JBHashWriterMbedTLS : public JBHashWriter {
public:
    // name: the library's digest name ("MD5", "SHA1", "SHA224", "SHA256",
    // "SHA384", "SHA512").
    explicit JBHashWriterMbedTLS(const char* name);
    ~JBHashWriterMbedTLS() override;

    void FinalizeHash() override;
    void InitHash() override;
    uint32_t GetBlockSize() override { return mBlockSize; }
    uint32_t GetChecksum() override { return 0; }
    const uint8_t* GetHash() override { return mDigest; }
    uint32_t GetHashSize() override { return mDigestSize; }
    void HashBytes(const void* bytes, uint64_t size) override;

    // False when the digest could not be set up (the assertion fired).
    bool IsValid() const { return mReady; }

private:
    mbedtls_md_context_t* mContext = nullptr;  // jb_calloc'd
    uint8_t* mDigest = nullptr;                // mDigestSize bytes, zeroed
    uint32_t mDigestSize = 0;
    uint32_t mBlockSize = 64;
    bool mReady = false;
};

class JBHashWriterMD5 : public JBHashWriterMbedTLS {
public:
    JBHashWriterMD5() : JBHashWriterMbedTLS("MD5") {}
};
class JBHashWriterSHA1 : public JBHashWriterMbedTLS {
public:
    JBHashWriterSHA1() : JBHashWriterMbedTLS("SHA1") {}
};
class JBHashWriterSHA224 : public JBHashWriterMbedTLS {
public:
    JBHashWriterSHA224() : JBHashWriterMbedTLS("SHA224") {}
};
class JBHashWriterSHA256 : public JBHashWriterMbedTLS {
public:
    JBHashWriterSHA256() : JBHashWriterMbedTLS("SHA256") {}
};
class JBHashWriterSHA384 : public JBHashWriterMbedTLS {
public:
    JBHashWriterSHA384() : JBHashWriterMbedTLS("SHA384") {}
};
class JBHashWriterSHA512 : public JBHashWriterMbedTLS {
public:
    JBHashWriterSHA512() : JBHashWriterMbedTLS("SHA512") {}
};
