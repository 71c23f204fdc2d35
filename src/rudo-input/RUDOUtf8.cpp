/*
 * Converts between UTF-8 bytes and code points without validating: Encode gives surrogate values
 * three bytes like their neighbours.
 */
#include "rudo-input/RUDOUtf8.h"

namespace {
inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

// The text must end in a zero byte, which stops the continuation loop. Reading that byte returns 0
// and still moves position past it, so the caller has to stop there.
uint32_t RUDOUtf8::NextChar(const char* text, int32_t& position) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = p[position++];
    if (lead < 0xC0) return lead;
    // The lead's payload bits: below its highest zero bit.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // For the bytes E2 82 AC, extra is 2 and the mask 0x0F, leaving 2; the two continuation bytes
    // then build 0x82 and 0x20AC.
    uint32_t value = lead & (0x3Fu >> extra);
    while (IsContinuation(p[position])) value = (value << 6) | (p[position++] & 0x3Fu);
    return value;
}

// No terminator is written, so the caller must use the returned length.
uint32_t RUDOUtf8::Encode(uint32_t cp, char* out) {
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= 0x10FFFF) {
        o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 4;
    }
    return 0;
}
