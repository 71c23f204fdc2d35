// Writes a block of bytes as a C header that defines them as an array
// named `name` (NUL-terminated; used in every symbol), `columns` bytes to a
// line (at least 1). Write failures of the stream are ignored.
#pragma once

#include <cstdint>

#include "jb-stream/JBStream.h"

void JBToCppHeader(JBStream& stream, const char* name, const void* bytes, uint64_t size, uint64_t columns);
