// PNG through libpng. Decoder errors jump back to the reader (libpng's
// setjmp protocol); everything the jump must not skip is owned by a state
// record on the heap, released on both paths.
//
// Sections: stream callbacks; reading; writing.
#include "rudo-image/RUDOImageFormatPng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "jb-math/JBBitBuffer.h"
#include "jb-math/JBColor.h"
#include "jb-stream/JBStream.h"
#include "rudo-image/RUDOImage.h"

namespace {

// Reads and writes PNG through libpng, with PngIO linking the library to a JBStream and carrying
// its error text. ReadImage and WriteImage each put their state on the heap, set the jump target
// and then run PngDecode or PngEncode. PngDecode picks the image formats from the PNG header, sets
// up libpng's row transforms, allocates, fills the palette and then the rows. Errors, including
// failed stream calls, jump back to the entry point, which stores the message in this per-thread
// string; a failed read also clears the image.
thread_local std::string pngLastError;

// A deflate stream expands each byte to at most 1032 bytes.
constexpr uint64_t PNG_MAX_RATIO = 1032;

// One record serves as both libpng's error pointer and its I/O pointer, for reading and writing
// alike.
struct PngIO {
    JBStream* stream = nullptr;
    std::string error;
};

// libpng requires that this does not return. The message is copied first, since the caller picks
// it up from io after the jump.
void PngOnError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIO*>(png_get_error_ptr(png));
    if (io) io->error = message ? message : "png error";
    png_longjmp(png, 1);
}

// Warnings are dropped and do not fail a read, unlike in the JPEG reader.
void PngOnWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep data, png_size_t size) {
    auto* io = static_cast<PngIO*>(png_get_io_ptr(png));
    JBStreamResult r = io->stream->ReadBytes(data, size);
    // libpng expects exactly the size it asked for, so a short read is turned into an error, and
    // the jump, right here.
    if (r.size != size) png_error(png, "file truncated");
}

void PngWriteData(png_structp png, png_bytep data, png_size_t size) {
    auto* io = static_cast<PngIO*>(png_get_io_ptr(png));
    JBStreamResult r = io->stream->WriteBytes(data, size);
    if (r.size != size) png_error(png, "write failed");
}

void PngFlushData(png_structp png) { static_cast<PngIO*>(png_get_io_ptr(png))->stream->Flush(); }

// The vectors live here and not in PngDecode because a jump out of that function would skip their
// destructors.
struct PngReadState {
    PngIO io;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    std::vector<unsigned char> buffer;
};

}  // namespace

// Empty after a success; the pointer holds until the next read or write on this thread.
const char* RUDOImageFormatPng::GetLastError() { return pngLastError.c_str(); }

bool RUDOImageFormatPng::CheckHeader(const void* header) {
    static const unsigned char sig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // All eight bytes must match, so the caller has to supply at least eight.
    return memcmp(header, sig, 8) == 0;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// The decode proper; any libpng error jumps out of it.
void PngDecode(PngReadState& st, RUDOImage& image, JBStream& stream, uint32_t transform,
               bool (*setDims)(RUDOImage&, uint32_t, uint32_t, uint32_t),
               void (*setFormats)(RUDOImage&, uint32_t, uint32_t), bool (*alloc)(RUDOImage&)) {
    png_structp png = st.png;
    png_infop info = st.info;
    uint64_t length = stream.GetLength();
    uint64_t cursor = stream.GetCursor();
    uint64_t budget = RUDOImageFormat::ReadBudget(
        length == JB_STREAM_UNKNOWN_LENGTH || cursor > length ? JB_STREAM_UNKNOWN_LENGTH : length - cursor,
        PNG_MAX_RATIO);
    // The library reads a text or profile chunk whole, allocating the size
    // its header claims before a byte of it arrives. None of them changes
    // the pixels read here (no gamma or shift is asked for), so every
    // ancillary chunk but transparency is skipped unread.
    static const png_byte kSkipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                       "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    // A count of 0 sets the default for chunks libpng does not know. The second call names known
    // ones: each entry is four letters and a zero byte, so the size divided by 5 is the number of
    // names. Both must come before png_read_info, which already reads the chunks ahead of the
    // pixels.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof(kSkipped) / 5);

    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    png_colorp palette = nullptr;
    // Stays 0 when the file has no palette, and likewise transCount without a tRNS chunk; the
    // choices below rely on that.
    int paletteCount = 0;
    png_get_PLTE(png, info, &palette, &paletteCount);
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColor = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &trans, &transCount, &transColor);
    // Gives 7 for an interlaced file and 1 otherwise. It must be called before
    // png_read_update_info.
    int passes = png_set_interlace_handling(png);
    if (paletteCount > 256) png_error(png, "palette of more than 256 entries");

    uint32_t pixelFormat = RUDOImage::PIXEL_FMT_TRUECOLOR;
    uint32_t colorFormat;
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: colorFormat = JBColorFormat::A_8; break;
        case PNG_COLOR_TYPE_RGB: colorFormat = JBColorFormat::RGB_888; break;
        case PNG_COLOR_TYPE_PALETTE:
            // The number of entries decides, not the file's bit depth: an 8-bit file with 12
            // colours is stored as 4-bit indices. Alpha is kept only if the file lists
            // transparency for its palette.
            pixelFormat = paletteCount <= 16 ? RUDOImage::PIXEL_FMT_INDEX_4 : RUDOImage::PIXEL_FMT_INDEX_8;
            colorFormat = transCount > 0 ? JBColorFormat::RGBA_8888 : JBColorFormat::RGB_888;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: colorFormat = JBColorFormat::LA_8; break;
        case PNG_COLOR_TYPE_RGBA: colorFormat = JBColorFormat::RGBA_8888; break;
        default: png_error(png, "unsupported colour type");
    }
    if (transform & RUDOImage::TRUECOLOR) pixelFormat = RUDOImage::PIXEL_FMT_TRUECOLOR;
    // QUANTIZE applies to the chosen colour format whatever the pixel
    // format: an indexed image keeps its indices and its palette entries
    // take the 16-bit format.
    const uint32_t layout = colorFormat;
    // Grey and grey-alpha formats have no case here and stay as they are.
    if (transform & RUDOImage::QUANTIZE) {
        if (colorFormat == JBColorFormat::RGB_888) colorFormat = JBColorFormat::RGB_565;
        else if (colorFormat == JBColorFormat::RGBA_8888) colorFormat = JBColorFormat::RGBA_4444;
    }

    // Every sample ends as one byte: sub-byte depths unpacked (values kept),
    // 16-bit depths stripped, palettes expanded for true colour.
    if (bitDepth < 8) png_set_packing(png);
    if (bitDepth == 16) png_set_strip_16(png);
    // The expansion has to yield the layout chosen above: three bytes per pixel, or four once the
    // transparency list becomes an alpha channel.
    if (colorType == PNG_COLOR_TYPE_PALETTE && pixelFormat == RUDOImage::PIXEL_FMT_TRUECOLOR) {
        png_set_palette_to_rgb(png);
        if (transCount > 0) png_set_tRNS_to_alpha(png);
    }
    // Applies the transforms requested so far to the info record, so the row size read next is
    // that of the delivered rows and not of the stored ones.
    png_read_update_info(png, info);
    size_t pngRow = png_get_rowbytes(png, info);
    // Each row has one filter byte in the compressed data, hence the + 1. A 1000 x 1000 RGBA
    // picture needs 4,001,000, which takes at least 3873 bytes of stream: 3873 * 1032 + 4096 =
    // 4,001,032.
    if (width == 0 || height == 0 || (uint64_t(pngRow) + 1) * height > budget)
        png_error(png, "image size larger than the file can hold");

    // Size and formats go in before alloc, which sizes both pixels and palette by them.
    bool padded = setDims(image, width, height, transform);
    setFormats(image, colorFormat, pixelFormat);
    if (!alloc(image)) png_error(png, "out of memory");
    // Rows and columns beyond the picture would otherwise keep whatever the uncleared allocation
    // held.
    if (padded) image.ClearBitmap();

    if (pixelFormat != RUDOImage::PIXEL_FMT_TRUECOLOR) {
        // Runs over the image's palette, which can be longer than the file's; entries past the
        // file's count become 0. It has to follow alloc, which replaces the palette buffer.
        for (uint32_t i = 0; i < image.GetPaletteCount(); ++i) {
            uint32_t c = 0;
            if (int(i) < paletteCount) {
                // The transparency list may be shorter than the palette, and entries it does not
                // reach are opaque.
                uint32_t a = int(i) < transCount ? trans[i] : 255;
                uint32_t r = palette[i].red, g = palette[i].green, b = palette[i].blue;
                if (transform & RUDOImage::PREMULTIPLY_ALPHA) {
                    // The shift divides by 256: a value of 200 at alpha 128 becomes 25600 >> 8 =
                    // 100.
                    r = (r * a) >> 8;
                    g = (g * a) >> 8;
                    b = (b * a) >> 8;
                }
                c = JBColor::PackRGBA(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
            }
            image.SetPaletteColor(i, c);
        }
    }

    // Direct means that libpng's bytes are already the image's bytes: one index per byte, or true
    // colour with no change of format.
    const bool direct = (pixelFormat == RUDOImage::PIXEL_FMT_INDEX_8) ||
                        (pixelFormat == RUDOImage::PIXEL_FMT_TRUECOLOR && colorFormat == layout);
    if (direct) {
        // libpng writes pngRow bytes through each pointer without checking the target's length.
        if (image.GetRowSize() < pngRow) png_error(png, "row too short");
        st.rows.resize(height);
        for (uint32_t y = 0; y < height; ++y) st.rows[y] = static_cast<png_bytep>(image.GetRowAddrMutable(y));
        // Each pass of an interlaced file fills in more pixels of the same rows, so every pass
        // gets the same pointers.
        for (int p = 0; p < passes; ++p) png_read_rows(png, st.rows.data(), nullptr, height);
    } else {
        // One index per byte to pack into nibbles, or rows to convert: a
        // single row buffer, or the whole picture when interlaced.
        size_t rowsHeld = passes > 1 ? height : 1;
        // An interlaced picture needs all its rows kept, because each pass adds to what the
        // earlier ones left there.
        st.buffer.assign(pngRow * rowsHeld, 0);
        for (int p = 0; p < passes; ++p)
            for (uint32_t y = 0; y < height; ++y) {
                png_bytep row = st.buffer.data() + (passes > 1 ? pngRow * y : 0);
                png_read_row(png, row, nullptr);
                // A row is complete only in the last pass; converting it earlier would store
                // unfinished pixels.
                if (passes > 1 && p + 1 < passes) continue;
                void* dst = image.GetRowAddrMutable(y);
                if (pixelFormat == RUDOImage::PIXEL_FMT_INDEX_4) {
                    // The mask keeps an index within its four bits, so it cannot spill into the
                    // neighbouring pixel.
                    for (uint32_t x = 0; x < width; ++x) JBBitBuffer::SetValue(dst, row[x] & 0x0F, x, 4);
                } else {
                    JBColor::Convert(dst, colorFormat, row, layout, width);
                }
            }
    }
    // Indexed images had their palette multiplied above. Here the rows are already in their final
    // format, so colorFormat is passed and not layout.
    if ((transform & RUDOImage::PREMULTIPLY_ALPHA) && pixelFormat == RUDOImage::PIXEL_FMT_TRUECOLOR)
        for (uint32_t y = 0; y < height; ++y) JBColor::PremultiplyAlpha(image.GetRowAddrMutable(y), colorFormat, width);
    // Reads on to the end of the file's chunks, so damage after the pixels still fails the whole
    // read.
    png_read_end(png, nullptr);
}

}  // namespace

bool RUDOImageFormatPng::ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) {
    pngLastError.clear();
    auto* st = new PngReadState();
    st->io.stream = &stream;
    // io is passed as the error pointer, so that PngOnError can store a message.
    st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st->io, PngOnError, PngOnWarning);
    if (!st->png) {
        delete st;
        return false;
    }
    st->info = png_create_info_struct(st->png);
    bool ok = st->info != nullptr;
    if (ok) {
        png_set_read_fn(st->png, &st->io, PngReadData);
        // The target must be set in this frame, which is still active whenever PngDecode jumps. st
        // is not changed afterwards and so stays valid.
        if (setjmp(png_jmpbuf(st->png)) == 0) {
            PngDecode(
                *st, image, stream, transform,
                [](RUDOImage& i, uint32_t w, uint32_t h, uint32_t t) { return SetDimensions(i, w, h, t); },
                [](RUDOImage& i, uint32_t c, uint32_t p) {
                    SetColorFormat(i, c);
                    SetPixelFormat(i, p);
                },
                [](RUDOImage& i) { return Alloc(i); });
        } else {
            pngLastError = st->io.error;
            image.Clear();
        }
    }
    png_destroy_read_struct(&st->png, st->info ? &st->info : nullptr, nullptr);
    delete st;
    // Also true after a failed decode, which shows as an image without pixels and a message in
    // GetLastError.
    return true;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

struct PngWriteState {
    PngIO io;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// libpng wants this order: header fields, info, rows, end. No transform is set, so the image's
// rows go out as they lie in memory.
void PngEncode(PngWriteState& st, const RUDOImage& image, int bitDepth, int colorType) {
    png_set_IHDR(st.png, st.info, image.GetWidth(), image.GetHeight(), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(st.png, st.info);
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        png_write_row(st.png, static_cast<png_const_bytep>(image.GetRowAddr(y)));
    png_write_end(st.png, nullptr);
}

}  // namespace

bool RUDOImageFormatPng::WriteImage(const RUDOImage& image, JBStream& stream) {
    pngLastError.clear();
    // Only the layouts PNG stores as they are; other formats are refused
    // rather than written as an invalid file.
    int bitDepth = 8, colorType;
    if (image.GetPixelFormat() != RUDOImage::PIXEL_FMT_TRUECOLOR || !image.IsOK()) return false;
    switch (image.GetColorFormat()) {
        // Mirrors the reader, which loads grey files as A_8.
        case JBColorFormat::A_8: colorType = PNG_COLOR_TYPE_GRAY; break;
        case JBColorFormat::RGB_888: colorType = PNG_COLOR_TYPE_RGB; break;
        case JBColorFormat::RGBA_8888: colorType = PNG_COLOR_TYPE_RGBA; break;
        default: return false;
    }
    auto* st = new PngWriteState();
    st->io.stream = &stream;
    st->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st->io, PngOnError, PngOnWarning);
    // Set to true only once PngEncode has returned, so any jump leaves it false.
    bool ok = false;
    if (st->png) {
        st->info = png_create_info_struct(st->png);
        if (st->info) {
            png_set_write_fn(st->png, &st->io, PngWriteData, PngFlushData);
            if (setjmp(png_jmpbuf(st->png)) == 0) {
                PngEncode(*st, image, bitDepth, colorType);
                ok = true;
            } else {
                // Bytes already written stay in the stream; nothing here rewinds it.
                pngLastError = st->io.error;
            }
        }
        // Reached on both paths, after success and after a jump.
        png_destroy_write_struct(&st->png, st->info ? &st->info : nullptr);
    }
    delete st;
    return ok;
}

// Does nothing without a registry; installing again replaces the earlier plug-in.
void RUDOImageFormatPngInstall() {
    if (RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Affirm()) mgr->RegisterFormat<RUDOImageFormatPng>("png");
}
