#include "jb-util/JBUtf8.h"

namespace {

// What the lead and continuation bytes add beyond the code point's bits,
// by the number of continuation bytes consumed.
constexpr uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

inline bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

uint32_t JBUtf8::NextChar(const char* text, int32_t& position) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t value = p[position++];
    // The terminator: the text may end here, so nothing after it is read.
    if (value == 0) return 0;
    uint32_t extra = 0;
    while (IsContinuation(p[position])) {
        value = (value << 6) + p[position++];
        ++extra;
    }
    // Malformed runs longer than five continuation bytes: use the last
    // correction rather than reading past the table.
    return value - kOffsets[extra < 6 ? extra : 5];
}

uint32_t JBUtf8::Encode(uint32_t cp, char* out) {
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
