/*
 * Builds strings from printf formats and converts between bytes and base64, hex or deflated text.
 * Encoders push the bytes through an adapter into a temporary memory stream, close the adapter,
 * and then replace the string with the stream's whole content. Decoders read the string's own
 * characters through a stream and leave the string unchanged. Formatting ends in one routine that
 * appends, so the static variants start from an empty string.
 */
#include "jb-util/JBString.h"

#include <cstdlib>
#include <cstring>

#include "jb-core/JBLeanArray.h"
#include "jb-core/jb_alloc.h"
#include "jb-core/jb_format.h"
#include "jb-stream/JBBase64.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBHexAdapter.h"
#include "jb-stream/JBMemStream.h"

namespace {

// The whole content of a memory stream as a string.
std::string StreamText(JBMemStream& stream) {
    std::string text(stream.GetLength(), '\0');
    // Writing left the cursor at the end, so it goes back to the start before the read.
    stream.SetCursor(0);
    if (!text.empty()) stream.ReadBytes(&text[0], text.size());
    return text;
}

}  // namespace

JBString& JBString::Assign(const char* text) {
    assign(text ? text : "");
    return *this;
}

JBString JBString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    JBString s = FormatV(format, args);
    va_end(args);
    return s;
}

JBString JBString::FormatV(const char* format, va_list args) {
    JBString s;
    s.WriteFormatV(format, args);
    return s;
}

void JBString::WriteFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatV(format, args);
    va_end(args);
}

void JBString::WriteFormatV(const char* format, va_list args) {
    if (!format) return;
    char stackBuffer[1024];
    char* text = jb_vsnprintf_alloc(stackBuffer, sizeof stackBuffer, format, args);
    if (!text) return;
    append(text);
    // The helper returns either the stack buffer or a heap block; only the latter may be freed.
    if (text != stackBuffer) free(text);
}

JBString JBString::Clip(size_t first, size_t last) const {
    // Clip(1, 99) on "hello" lowers last to 5 and gives "ello". The next test also keeps first
    // within the string, as substr throws beyond its end.
    if (last > size()) last = size();
    if (first >= last) return JBString();
    return JBString(substr(first, last - first));
}

void JBString::Base64Encode(const void* bytes, uint64_t length) {
    JBMemStream out;
    {
        // The stream is declared outside this block so that it outlives the writer, which is
        // closed and destroyed before the text is collected.
        JBBase64Writer writer;
        writer.Open(&out);
        if (bytes && length) writer.WriteBytes(bytes, length);
        writer.Close();
    }
    assign(StreamText(out));
}

void JBString::HexEncode(const void* bytes, uint64_t length) {
    JBMemStream out;
    JBHexAdapter hex;
    hex.Open(&out);
    if (bytes && length) hex.WriteBytes(bytes, length);
    hex.Close();
    assign(StreamText(out));
}

void JBString::DeflateBase64Encode(const void* bytes, uint64_t length) {
    JBLeanArray<unsigned char> deflated;
    if (JBDeflate::CompressBuffer(bytes, length, deflated, 9) != Z_OK) {
        // On failure the string ends up empty instead of keeping its earlier text.
        clear();
        return;
    }
    Base64Encode(deflated.data, deflated.size);
}

uint64_t JBString::Base64Decode(void* destination, uint64_t size) const {
    if (!destination || size == 0 || empty()) return 0;
    JBByteStream text(data(), length(), length());
    JBBase64Reader reader;
    reader.Open(&text);
    JBStreamResult r = reader.ReadBytes(destination, size);
    reader.Close();
    return r.size;
}

uint64_t JBString::Base64DecodeInflate(void* destination, uint64_t size) const {
    const uint64_t estimate = JBBase64Reader::EstimateSize(length());
    if (estimate == 0) return 0;
    unsigned char* block = static_cast<unsigned char*>(jb_malloc(estimate));
    if (!block) return 0;
    const uint64_t decoded = Base64Decode(block, estimate);
    JBLeanArray<unsigned char> inflated;
    // Passes on the count actually decoded, since the block was sized from an estimate.
    const int rc = JBDeflate::DecompressBuffer(block, decoded, inflated);
    jb_free(block);
    if (rc != Z_OK) return 0;
    // Nothing inflated has no block to copy from (its data pointer is null).
    if (destination && size && inflated.size)
        std::memcpy(destination, inflated.data, size < inflated.size ? size : inflated.size);
    // The full length lets a caller notice truncation: with size 10 and 25 inflated bytes, 10 are
    // copied and 25 returned. A null destination just asks for the length.
    return inflated.size;
}

uint8_t JBString::HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return 255;
}
