// Message-digest hash writers: MD5, SHA-1, SHA-224, SHA-256, SHA-384 and
// SHA-512, computed by OpenSSL's libcrypto through its EVP digest interface
// (it uses the CPU's SHA instructions where there are any). The class keeps
// its name and its digest names from the time it wrapped mbedTLS: scripts
// and callers see the same names, digests and assertion texts. A name
// outside the six, or a call the library refuses, is an assertion failure.
#pragma once

#include "jb-crypto/JBHashWriter.h"

struct evp_md_ctx_st;

class JBHashWriterMbedTLS : public JBHashWriter {
public:
    // name: the digest name, exactly one of "MD5", "SHA1", "SHA224",
    // "SHA256", "SHA384", "SHA512".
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
    evp_md_ctx_st* mContext = nullptr;         // the library's digest context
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
