// The HMG codec and its image format plug-in.
//
// Sections: header; decoding; writing; the plug-in.
#include "rudo-image/RUDOHmg.h"

#include <lz4.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "jb-core/jb_alloc.h"
#include "jb-math/JBColor.h"
#include "jb-stream/JBStream.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-image/RUDOImage.h"

namespace {

// Packs RGBA8 pixels into a short header plus one LZ4 block and unpacks them again, in memory, to
// a file or into an image. Both writers seed rand() and hand over to HmgBuild, which draws the
// filler lengths and bytes from it. Decoding starts with HMGReadHeader, which checks the sizes the
// later steps rely on. ReadImage loads the rest of a stream, checks it and decodes it into the
// image's bitmap. It answers only true or false, so the detailed code is kept here, one per
// thread, for GetLastCode.
thread_local int32_t hmgLastCode = 0;

// Size without the fillers: 8 bytes before the first filler and 16 between the two.
constexpr size_t HMG_FIXED_HEADER = 24;
// Largest input LZ4 takes in one block. It also keeps the int arguments of the LZ4 calls in range:
// the bound for this many bytes is 2113929216 + 8289918 + 16 = 2122219150, below 2^31.
constexpr uint64_t HMG_LZ4_LIMIT = 0x7E000000;
// An LZ4 block expands each input byte to at most 255 output bytes.
constexpr uint64_t HMG_LZ4_MAX_RATIO = 255;

// Built from single bytes, so host byte order and alignment do not matter; with p = 1 the second
// header part starts at offset 9.
uint32_t HmgGetU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void HmgPutU32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Widened before multiplying: 40000 x 40000 x 4 is 6400000000, which would wrap in 32 bits. Two
// positive int32_t sides cannot overflow the 64-bit product.
uint64_t HmgPixelBytes(int32_t width, int32_t height) { return uint64_t(uint32_t(width)) * uint32_t(height) * 4; }

}  // namespace

// ---------------------------------------------------------------------------
// Header

int32_t HMGReadHeader(const void* data, size_t size, HMGHeader* header) {
    const auto* b = static_cast<const unsigned char*>(data);
    if (!b || size < 8 || b[0] != 'P' || b[1] != 'G' || b[2] != 'F') return HMG_BAD_MAGIC;
    // The stored total must match exactly, so callers pass the whole file with nothing after it; a
    // truncated file stops here too.
    if (HmgGetU32(b + 4) != size) return HMG_BAD_SIZE;
    uint32_t p = b[3];
    // p comes from the file and can be as large as 255, so the 16 bytes behind the first filler
    // must be known to exist before h is read.
    if (size < HMG_FIXED_HEADER + p) return HMG_BAD_HEADER;
    const unsigned char* h = b + 8 + p;
    int32_t c = int32_t(HmgGetU32(h));
    int32_t width = int32_t(HmgGetU32(h + 4));
    int32_t height = int32_t(HmgGetU32(h + 8));
    uint32_t q = h[14];
    uint8_t layout = h[15];
    uint64_t offset = HMG_FIXED_HEADER + p + q;
    // The block has to end inside the file. The sum is made in 64 bits, so a large c cannot wrap
    // past the test.
    if (width <= 0 || height <= 0 || c <= 0 || offset + uint64_t(c) > size) return HMG_BAD_HEADER;
    // Refuses a picture the block could not possibly fill, before anyone allocates for it. With c
    // = 64 the limit is 64 * 255 + 16 = 16336 bytes, so a 64 x 64 picture (16384 bytes) is
    // refused.
    if (HmgPixelBytes(width, height) > uint64_t(c) * HMG_LZ4_MAX_RATIO + 16 ||
        HmgPixelBytes(width, height) > HMG_LZ4_LIMIT)
        return HMG_BAD_HEADER;
    if (header) {
        header->width = width;
        header->height = height;
        header->compressedSize = c;
        header->blockOffset = uint32_t(offset);
        header->layout = layout;
    }
    return HMG_OK;
}

// The outputs are written only after the whole header check has passed, and either may be null.
int32_t HMGGetHeader(const void* data, size_t size, int32_t* width, int32_t* height) {
    HMGHeader header;
    int32_t code = HMGReadHeader(data, size, &header);
    if (code != HMG_OK) return code;
    if (width) *width = header.width;
    if (height) *height = header.height;
    return HMG_OK;
}

// ---------------------------------------------------------------------------
// Decoding

int32_t HMGDecode(void* pixels, size_t capacity, const void* data, size_t size, int32_t* width, int32_t* height) {
    HMGHeader header;
    int32_t code = HMGReadHeader(data, size, &header);
    if (code != HMG_OK) return code;
    // Set before the decode, so the caller learns the size even when HMG_DECOMPRESS_FAILED
    // follows, for example because capacity was too small.
    if (width) *width = header.width;
    if (height) *height = header.height;
    uint64_t expected = HmgPixelBytes(header.width, header.height);
    // Other layouts are not made by any writer.
    if (header.layout != 0 || !pixels || capacity < expected) return HMG_DECOMPRESS_FAILED;
    // The header check keeps expected within HMG_LZ4_LIMIT, so the cast to int holds. It is also
    // the output limit: a block that would expand further gives a negative result instead of
    // writing past it.
    int n = LZ4_decompress_safe(static_cast<const char*>(data) + header.blockOffset, static_cast<char*>(pixels),
                                header.compressedSize, int(expected));
    // The block must fill every pixel, or the picture is not what was written.
    if (n <= 0 || uint64_t(n) != expected) return HMG_DECOMPRESS_FAILED;
    return HMG_OK;
}

// ---------------------------------------------------------------------------
// Writing

size_t HMGGetMaxFileSize(int32_t width, int32_t height) {
    uint64_t n = HmgPixelBytes(width, height);
    // n + n / 255 + 16 is LZ4's worst case for data that does not compress. The 2048 added below
    // covers the header, at most 24 + 4 + 4 = 32 bytes. A 1 x 1 picture gives 4 + 0 + 16 + 2048 =
    // 2068.
    uint64_t bound = (n == 0 || n > HMG_LZ4_LIMIT) ? 0 : n + n / 255 + 16;
    return size_t(bound + 2048);
}

namespace {

// Callers seed rand() first. The order of the draws (p, q, first filler, second filler) decides
// the bytes for a given seed, so reordering them changes the output.
int32_t HmgBuild(const void* pixels, int32_t width, int32_t height, unsigned char* out, size_t capacity,
                 size_t* written) {
    *written = 0;
    if (width <= 0 || height <= 0 || !pixels) return HMG_NO_BOUND;
    uint64_t n = HmgPixelBytes(width, height);
    uint64_t bound = n > HMG_LZ4_LIMIT ? 0 : n + n / 255 + 16;
    if (bound == 0) return HMG_NO_BOUND;
    uint32_t p = uint32_t(rand() % 4 + 1);
    uint32_t q = uint32_t(rand() % 4 + 1);
    size_t offset = HMG_FIXED_HEADER + p + q;
    // Asks for room for the worst case, not the real compressed size, so LZ4 cannot run out of
    // space.
    if (capacity < offset + bound) return HMG_OUT_OF_MEMORY;
    // The block is written before the header because the header stores its length c and the total.
    int c = LZ4_compress_fast(static_cast<const char*>(pixels), reinterpret_cast<char*>(out + offset), int(n),
                              int(bound), 1);
    if (c <= 0) return HMG_COMPRESS_FAILED;
    uint32_t total = uint32_t(offset + size_t(c));
    out[0] = 'P';
    out[1] = 'G';
    out[2] = 'F';
    out[3] = uint8_t(p);
    HmgPutU32(out + 4, total);
    for (uint32_t i = 0; i < p; ++i) out[8 + i] = uint8_t(rand());
    unsigned char* h = out + 8 + p;
    HmgPutU32(h, uint32_t(c));
    HmgPutU32(h + 4, uint32_t(width));
    HmgPutU32(h + 8, uint32_t(height));
    // HMGReadHeader does not look at these two bytes. It needs h[14] to find the block, and
    // HMGDecode accepts only 0 in h[15].
    h[12] = 32;
    h[13] = 1;
    h[14] = uint8_t(q);
    h[15] = 0;
    for (uint32_t i = 0; i < q; ++i) h[16 + i] = uint8_t(rand());
    *written = total;
    return HMG_OK;
}

uint32_t HmgPathSeed(const char* path) {
    uint32_t h = 0xC613FC15u;
    for (const char* c = path; *c; ++c) {
        // Bytes from 0x80 up are sign-extended, so 0xE9 becomes 0xFFFFFFE9. The explicit signed
        // char keeps the seed the same where plain char is unsigned.
        h ^= uint32_t(int32_t(static_cast<signed char>(*c)));
        h *= 0x5BD1E995u;
        h ^= h >> 15;
    }
    return h;
}

}  // namespace

int32_t HMGWriteMemory(const void* pixels, int32_t width, int32_t height, void* buffer, size_t capacity,
                       size_t* written) {
    size_t dummy = 0;
    if (!written) written = &dummy;
    // Seeds by the clock, in whole seconds, and so restarts the rand() sequence for other users of
    // it as well.
    srand(unsigned(time(nullptr)));
    return HmgBuild(pixels, width, height, static_cast<unsigned char*>(buffer), capacity, written);
}

int32_t HMGWriteFile(const char* path, const void* pixels, int32_t width, int32_t height) {
    if (!path) return HMG_OPEN_FAILED;
    // Seeding from the path makes the filler bytes repeat when the same path is saved again, as
    // long as nothing else draws from rand() in between.
    srand(HmgPathSeed(path));
    if (width <= 0 || height <= 0 || HmgPixelBytes(width, height) > HMG_LZ4_LIMIT) return HMG_NO_BOUND;
    size_t capacity = HMGGetMaxFileSize(width, height);
    auto* buffer = static_cast<unsigned char*>(jb_try_malloc(capacity));
    if (!buffer) return HMG_OUT_OF_MEMORY;
    size_t written = 0;
    int32_t code = HmgBuild(pixels, width, height, buffer, capacity, &written);
    if (code == HMG_OK) {
        // Beside the old file first, then in its place: a failure keeps it.
        JBVfsFileReplacer file;
        if (!file.Begin(path, false)) code = HMG_OPEN_FAILED;
        else if (!file.Write(buffer, written) || !file.Commit()) code = HMG_WRITE_FAILED;
        if (code != HMG_OK) jb_report_save_failure("KESPHelper.writeHMG", file.GetPath(), file.GetReason());
    }
    jb_free(buffer);
    return code;
}

// ---------------------------------------------------------------------------
// The plug-in

int32_t RUDOImageFormatHmg::GetLastCode() { return hmgLastCode; }

// Needs three readable bytes and does not test for null. This only picks the format; the sizes are
// checked in HMGReadHeader.
bool RUDOImageFormatHmg::CheckHeader(const void* header) {
    const auto* b = static_cast<const unsigned char*>(header);
    return b[0] == 'P' && b[1] == 'G' && b[2] == 'F';
}

bool RUDOImageFormatHmg::ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) {
    hmgLastCode = 0;
    uint64_t length = stream.GetLength();
    uint64_t cursor = stream.GetCursor();
    // The buffer is sized up front, so a stream of unknown length is refused. HMG_LZ4_LIMIT * 2 is
    // 0xFC000000, which still fits the 32-bit total field.
    if (length == 0 || length == JB_STREAM_UNKNOWN_LENGTH || cursor >= length || length - cursor > HMG_LZ4_LIMIT * 2) {
        hmgLastCode = HMG_BAD_SIZE;
        return false;
    }
    size_t size = size_t(length - cursor);
    auto* data = static_cast<unsigned char*>(jb_try_malloc(size));
    if (!data) {
        hmgLastCode = HMG_OUT_OF_MEMORY;
        return false;
    }
    JBStreamResult r = stream.ReadBytes(data, size);
    HMGHeader header;
    // Everything from the cursor to the end counts as the file, so extra bytes behind it fail the
    // size test. After a short read header stays unfilled, and the error code keeps it from being
    // used.
    int32_t code = r.size == size ? HMGReadHeader(data, size, &header) : HMG_BAD_SIZE;
    if (code == HMG_OK) {
        uint32_t width = uint32_t(header.width), height = uint32_t(header.height);
        bool padded = SetDimensions(image, width, height, transform);
        SetPixelFormat(image, RUDOImage::PIXEL_FMT_TRUECOLOR);
        SetColorFormat(image, JBColorFormat::RGBA_8888);
        if (!Alloc(image)) {
            code = HMG_OUT_OF_MEMORY;
        } else if (!padded) {
            // HMGDecode succeeds only if it fills every pixel, so this path needs no ClearBitmap.
            code = HMGDecode(GetBitmap(image), image.GetBitmapSize(), data, size, nullptr, nullptr);
        } else {
            // A padded image has longer rows than the file: decode aside and
            // place each row at the image's pitch.
            image.ClearBitmap();
            std::vector<unsigned char> temp(size_t(width) * height * 4);
            code = HMGDecode(temp.data(), temp.size(), data, size, nullptr, nullptr);
            if (code == HMG_OK)
                for (uint32_t y = 0; y < height; ++y)
                    memcpy(GetRowAddrMutable(image, y), temp.data() + size_t(width) * 4 * y, size_t(width) * 4);
        }
        // Runs over the file's own width and height, so the padding stays as ClearBitmap left it.
        if (code == HMG_OK && (transform & RUDOImage::PREMULTIPLY_ALPHA))
            for (uint32_t y = 0; y < height; ++y)
                JBColor::PremultiplyAlpha(GetRowAddrMutable(image, y), JBColorFormat::RGBA_8888, width);
    }
    jb_free(data);
    hmgLastCode = code;
    if (code != HMG_OK) {
        // RUDOImage::Load ignores the return value and asks IsOK instead, so a bitmap that was
        // allocated but not filled must be dropped here.
        image.Clear();
        return false;
    }
    return true;
}

// The game module only looks the manager up: the simulation module's context
// start-up makes it, and a context without one gets no format.
void RUDOImageFormatHmgInstall() {
    if (RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get()) mgr->RegisterFormat<RUDOImageFormatHmg>("hmg");
}
