// JBString: the engine's string, a standard growable string with printf-style
// formatting and the base64, hex and deflate encodings the engine needs.
//
// A null C string and the empty string are the same on input.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

class JBString : public std::string {
public:
    JBString() = default;
    JBString(const char* text) { Assign(text); }  // NOLINT: strings convert freely
    JBString(const std::string& text) : std::string(text) {}
    JBString(const char* text, size_t length) : std::string(text ? text : "", text ? length : 0) {}

    // The text, or the empty string for null.
    JBString& Assign(const char* text);

    static JBString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static JBString FormatV(const char* format, va_list args);

    // Appends the formatted text (a stack buffer first, the heap only for long texts).
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteFormatV(const char* format, va_list args);

    // The characters from first up to, not including, last (clamped to the string).
    JBString Clip(size_t first, size_t last) const;

    // The string becomes the encoded text of the bytes.
    void Base64Encode(const void* bytes, uint64_t length);
    void HexEncode(const void* bytes, uint64_t length);
    // Deflates the bytes (level 9, raw) and then base64-encodes them.
    void DeflateBase64Encode(const void* bytes, uint64_t length);

    // Decodes the string's base64 text into destination, at most size bytes;
    // returns the bytes written.
    uint64_t Base64Decode(void* destination, uint64_t size) const;
    // Decodes and inflates into destination, at most size bytes; returns the
    // whole inflated length, which may be larger than size (0 when the text
    // does not inflate).
    uint64_t Base64DecodeInflate(void* destination, uint64_t size) const;

    // 0-9 for '0'-'9', 10-15 for 'a'-'f' and 'A'-'F', 255 for anything else.
    static uint8_t HexDigitValue(char c);
};
