// The compression codecs of the packed archive, shared by the reader, the
// entry streams and the writer.
//
// Buffers handed in and out are blocks of the engine allocator (jb_malloc);
// a codec that succeeds frees the block it was given and hands back a new one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KOV {

// Compresses size bytes of buffer with the given kind. Kind 0 keeps the
// buffer (storedSize = size); kind 1 is one raw LZ4 block (high compression,
// level 9); kinds 2 and 3 are one zstd frame at level 1. On success of kinds
// 1-3 the buffer is freed and replaced by the compressed block. Fails for an
// unknown kind, a null buffer or a codec failure (buffer then unchanged).
bool Compress(uint32_t kind, uint8_t*& buffer, uint32_t size, uint32_t& storedSize);

// Decodes storedSize bytes of buffer into exactly size bytes. Kind 0 only
// checks that the sizes agree; kinds 1-3 replace the buffer by a new block of
// size bytes on success. Data that does not decode to exactly size bytes
// fails and leaves the buffer as it was. zstd errors print "ZSTDError: %s\n".
bool Decompress(uint32_t kind, uint8_t*& buffer, uint32_t storedSize, uint32_t size);

// Decodes storedSize bytes at in into exactly size bytes at out (room for
// size bytes), for kinds 1-3; kind 0 copies. False, with out's content
// undefined, when the data does not decode to exactly size bytes.
bool DecompressInto(uint32_t kind, const uint8_t* in, uint32_t storedSize, uint8_t* out, uint32_t size);

// Prints "ZSTDError: <name>\n" for a zstd result code that is an error, and
// tells whether it was one.
bool ReportZSTDError(size_t code);

}  // namespace KOV
