#include "jb-crypto/JBHashWriterMbedTLS.h"

#include "jb-core/jb_alloc.h"
#include "jb-core/jb_assert.h"

#include <mbedtls/md.h>

namespace {

const char* const kSourceName = "src/jb-crypto/JBHashWriterMbedTLS";

}  // namespace

JBHashWriterMbedTLS::JBHashWriterMbedTLS(const char* name) {
    const mbedtls_md_info_t* md = mbedtls_md_info_from_string(name);
    if (!md) {
        jb_assert_failed("md", "JBHashWriterMbedTLS::JBHashWriterMbedTLS", kSourceName, __LINE__);
        return;
    }
    mContext = static_cast<mbedtls_md_context_t*>(jb_calloc(1, sizeof(mbedtls_md_context_t)));
    if (!mContext) return;
    mbedtls_md_init(mContext);
    int res = mbedtls_md_setup(mContext, md, 0);
    if (0 != res) {
        jb_assert_failed("0 == res", "JBHashWriterMbedTLS::JBHashWriterMbedTLS", kSourceName, __LINE__);
        return;
    }
    mDigestSize = mbedtls_md_get_size(md);
    mbedtls_md_type_t type = mbedtls_md_get_type(md);
    mBlockSize = (type == MBEDTLS_MD_SHA384 || type == MBEDTLS_MD_SHA512) ? 128 : 64;
    mDigest = static_cast<uint8_t*>(jb_calloc(1, mDigestSize));
    mReady = mDigest != nullptr;
}

JBHashWriterMbedTLS::~JBHashWriterMbedTLS() {
    Close();
    if (mContext) {
        mbedtls_md_free(mContext);
        jb_free(mContext);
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
    int res = mbedtls_md_starts(mContext);
    if (0 != res) jb_assert_failed("0 == res", "JBHashWriterMbedTLS::InitHash", kSourceName, __LINE__);
}

void JBHashWriterMbedTLS::HashBytes(const void* bytes, uint64_t size) {
    if (!mReady) return;
    int res = mbedtls_md_update(mContext, static_cast<const unsigned char*>(bytes), static_cast<size_t>(size));
    if (0 != res) jb_assert_failed("0 == res", "JBHashWriterMbedTLS::HashBytes", kSourceName, __LINE__);
}

void JBHashWriterMbedTLS::FinalizeHash() {
    if (!mReady) return;
    int res = mbedtls_md_finish(mContext, mDigest);
    if (0 != res) jb_assert_failed("0 == res", "JBHashWriterMbedTLS::FinalizeHash", kSourceName, __LINE__);
}
