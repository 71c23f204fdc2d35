// UTF-8 one code point at a time, for typed text and its callbacks.
//
// Decoding is lenient: a lead byte takes every continuation byte
// (10xxxxxx) that follows it, whatever length it announced, and nothing is
// rejected; a continuation byte met first decodes as itself.
#pragma once

#include <cstdint>

class RUDOUtf8 {
public:
    // The code point at text[position]; position moves past it.
    static uint32_t NextChar(const char* text, int32_t& position);
    // Writes cp into out (room for 4) and returns the bytes written: 1 to 4,
    // or 0 above 0x10FFFF.
    static uint32_t Encode(uint32_t cp, char* out);
};
