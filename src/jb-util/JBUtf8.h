// JBUtf8: decoding and encoding of UTF-8 text, one code point at a time.
//
// Decoding is lenient: nothing is rejected. A lead byte absorbs every
// continuation byte (0x80-0xBF) that follows it, whatever its announced
// length, and a continuation byte met first decodes as itself.
#pragma once

#include <cstdint>

class JBUtf8 {
public:
    // Decodes the code point at text[position] and advances position past the
    // lead byte and every continuation byte after it. At the terminator it
    // returns 0 (advancing by one) and reads nothing beyond it.
    static uint32_t NextChar(const char* text, int32_t& position);
    // Writes cp into out (room for 4 bytes) and returns the byte count: 1 to 4,
    // or 0 (nothing written) above 0x10FFFF. Surrogates encode like any other.
    static uint32_t Encode(uint32_t cp, char* out);
};
