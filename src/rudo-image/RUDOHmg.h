// HMG: the engine's own RGBA8 image file, a short header and one raw LZ4
// block of the pixels. The codec works on memory and answers numeric codes;
// RUDOImageFormatHmg reads HMG files into images (it does not write).
//
// Layout (little-endian): 'P' 'G' 'F', p, u32 total size, p filler bytes,
// i32 compressed size c, i32 width, i32 height, 32, 1, q, layout flag 0,
// q filler bytes, then c bytes of LZ4 block; total = 24 + p + q + c.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rudo-image/RUDOImageFormat.h"

enum : int32_t {
    HMG_OK = 0,
    HMG_NO_BOUND = 11,
    HMG_COMPRESS_FAILED = 12,
    HMG_DECOMPRESS_FAILED = 13,
    HMG_OPEN_FAILED = 21,
    HMG_WRITE_FAILED = 23,
    HMG_OUT_OF_MEMORY = 31,
    HMG_BAD_SIZE = 32,
    HMG_BAD_MAGIC = 33,
    // The header's sizes do not fit the file: a non-positive width or height,
    // a block that reaches past the file, fillers longer than the writer
    // makes, or more pixels than the block can expand to.
    HMG_BAD_HEADER = 34,
};

struct HMGHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t compressedSize = 0;
    uint32_t blockOffset = 0;
    uint8_t layout = 0;
};

int32_t HMGGetHeader(const void* data, size_t size, int32_t* width, int32_t* height);
// Full header check; fills `header` on success.
int32_t HMGReadHeader(const void* data, size_t size, HMGHeader* header);
// `capacity` bytes at `pixels` receive width x height x 4 bytes.
int32_t HMGDecode(void* pixels, size_t capacity, const void* data, size_t size, int32_t* width, int32_t* height);
int32_t HMGWriteFile(const char* path, const void* pixels, int32_t width, int32_t height);
int32_t HMGWriteMemory(const void* pixels, int32_t width, int32_t height, void* buffer, size_t capacity,
                       size_t* written);
size_t HMGGetMaxFileSize(int32_t width, int32_t height);

class RUDOImageFormatHmg : public RUDOImageFormat {
public:
    bool CheckHeader(const void* header) override;
    size_t GetHeaderSize() override { return 8; }
    bool ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) override;

    // The code of this thread's last read (0 after a success).
    static int32_t GetLastCode();
};
