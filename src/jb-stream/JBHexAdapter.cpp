/*
 * Translates between bytes and hex text on the way to and from the target. Each byte here is two
 * characters there, so the cursor and length count decoded bytes, not characters. Both directions
 * handle one pair per target call and stop at the first short one.
 */
#include "jb-stream/JBHexAdapter.h"

namespace {

// 255 marks a character that is no digit; real digits give 0 to 15.
inline unsigned HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 255;
}

}  // namespace

JBHexAdapter::~JBHexAdapter() { Close(); }

uint32_t JBHexAdapter::GetCaps() { return mTarget ? (JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE) : 0; }

JBStreamResult JBHexAdapter::WriteBytes(const void* buffer, uint64_t size) {
    if (!mTarget) return {JB_STREAM_ERROR, 0};
    static const char kDigits[] = "0123456789abcdef";
    const auto* in = static_cast<const unsigned char*>(buffer);
    for (uint64_t i = 0; i < size; ++i) {
        const char pair[2] = {kDigits[in[i] >> 4], kDigits[in[i] & 15]};
        // A byte counts only when both digits went out, so a short write reports the i whole bytes
        // before it.
        if (mTarget->WriteBytes(pair, 2).size < 2) return {JB_STREAM_OK, i};
        ++mCursor;
    }
    if (mCursor > mLength) mLength = mCursor;
    return {JB_STREAM_OK, size};
}

JBStreamResult JBHexAdapter::ReadBytes(void* buffer, uint64_t size) {
    if (!mTarget) return {JB_STREAM_ERROR, 0};
    auto* out = static_cast<unsigned char*>(buffer);
    uint64_t done = 0;
    uint32_t code = JB_STREAM_OK;
    while (done < size) {
        unsigned char pair[2];
        const uint64_t got = mTarget->ReadBytes(pair, 2).size;
        // No character at all is the plain end of the text and keeps the code as it is.
        if (got < 2) {
            // A lone last digit: the text is cut in the middle of a byte.
            if (got == 1) code = JB_STREAM_ERROR;
            break;
        }
        const unsigned high = HexDigitValue(pair[0]);
        const unsigned low = HexDigitValue(pair[1]);
        // A foreign character still yields its byte (digit value 255), but
        // the read reports the malformed text.
        if (high == 255 || low == 255) code = JB_STREAM_ERROR;
        // The cast keeps the low 8 bits: "a7" gives 10 * 16 + 7 = 167, while "g0" gives 255 * 16 =
        // 4080, stored as 240.
        out[done++] = static_cast<unsigned char>(high * 16 + low);
        ++mCursor;
    }
    return {code, done};
}
