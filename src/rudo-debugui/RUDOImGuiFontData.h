// The check a font file passes before it reaches the library's atlas. The
// library's rasteriser trusts the file: bytes that are not a font fail one
// of its assertions, which ends the process, and a table directory that
// points past the end makes it read outside the bytes. A file is taken when
// it is an outline font (or the first font of a collection) whose table
// directory and the tables the rasteriser reads lie inside the bytes, with a
// character map it can use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RUDOImGuiFontData {

// Null when the bytes pass; else what is wrong with them, in a few words.
const char* Refusal(const uint8_t* bytes, size_t size);

}  // namespace RUDOImGuiFontData
