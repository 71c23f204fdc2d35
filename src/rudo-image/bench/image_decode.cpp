// PNG and JPEG decode of one picture through the engine beside libpng's and
// libjpeg's own simplest whole-image calls on the same bytes in memory, and
// a 3x3 convolution and a halving resize beside plain loops over the same
// pixels.
//
//   rudo-image_image_decode [side [runs]]     (defaults 2048 and 5)
//   (JB_BENCH_SMOKE set: 64 and 1)
//
// Prints seconds for each and the ratio reference/engine (1.00 = as fast).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "testing/JBBenchTiming.h"

namespace {

// The encoder takes packed RGB, so each four-byte pixel is copied into a reused row buffer without
// its alpha. The image must therefore have four bytes per pixel, red first: pixel 2 is read from
// bytes 8 to 10 and lands in 6 to 8 of the row.
std::vector<uint8_t> MakeJpeg(const RUDOImage& image) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // With libjpeg's standard handler a fatal error prints a message and ends the process, so the
    // calls below have no failure path.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = image.GetWidth();
    c.image_height = image.GetHeight();
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, which must be set before this call. They also include
    // a quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(image.GetWidth() * 3);
    // jpeg_write_scanlines advances next_scanline, which is what moves the loop on and ends it.
    while (c.next_scanline < c.image_height) {
        const auto* src = static_cast<const uint8_t*>(image.GetRowAddr(c.next_scanline));
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            for (int k = 0; k < 3; ++k) row[x * 3 + k] = src[x * 4 + k];
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Finishing flushes the last bytes and settles `out` and `size`, so the copy below must come
    // after it.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    // The library allocated this buffer with malloc, and destroying the compressor leaves it to
    // the caller.
    free(out);
    return bytes;
}

// Resizes `pixels` to fit and fills it row by row from the top, each row written straight to its
// final place with no padding between rows.
void DecodeJpegDirect(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), bytes.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    // The output width and component count are settled by jpeg_start_decompress, so the buffer
    // can't be sized earlier.
    size_t stride = size_t(d.output_width) * d.output_components;
    pixels.resize(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW p = pixels.data() + stride * d.output_scanline;
        jpeg_read_scanlines(&d, &p, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

void DecodePngDirect(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // Reading the header fills in the file's own format; overwriting it asks for RGBA. This must
    // precede PNG_IMAGE_SIZE, which computes the byte count from the format.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. No background is needed because alpha is kept,
    // and no colour map because the format isn't indexed.
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
}

// A ratio above 1 means the engine was faster: 0.1 s against a reference of 0.2 s prints 2.00.
void Report(const char* what, double engine, double reference) {
    printf("%-22s engine %.4f s  reference %.4f s  ratio reference/engine %.2f\n", what, engine, reference,
           reference / engine);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // A command-line value wins over smoke mode. It sets the size of the decoded picture only; the
    // convolution and resize take theirs from `smoke`.
    const uint32_t side = argc > 1 ? uint32_t(std::atoi(argv[1])) : smoke ? 64 : 2048;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    JBContextMgr::SetCurrent(context);
    RUDOImageFormatPngInstall();
    RUDOImageFormatJpgInstall();

    // A smooth picture with some noise, so both codecs do real work.
    RUDOImage source;
    source.Init(side, side, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    auto* p = static_cast<uint8_t*>(source.GetBitmapMutable());
    // A fixed seed gives the same picture on every run, so timings stay comparable.
    uint32_t s = 1;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            s = s * 1664525u + 1013904223u;
            uint8_t* q = p + (size_t(y) * side + x) * 4;
            // The top three bits add 0 to 7, and blue below gets 0 to 3 from the top two. Sums
            // wrap at 256: x = 254 plus 5 gives 3.
            q[0] = uint8_t(x + (s >> 29));
            q[1] = uint8_t(y);
            q[2] = uint8_t((x ^ y) + (s >> 30));
            q[3] = 255;
        }
    JBMemStream out;
    source.Write(out, "png");
    std::vector<uint8_t> png(size_t(out.GetLength()));
    // Back to the start, so that the read below begins at the PNG's first byte.
    out.SetCursor(0);
    out.ReadBytes(png.data(), png.size());
    std::vector<uint8_t> jpg = MakeJpeg(source);

    // Kept outside the timed lambdas, so repeated runs reuse the storage already allocated.
    std::vector<uint8_t> pixels;
    RUDOImage image;
    double engine = 0, reference = 0;
    jbbench::BestPair(
        runs,
        [&] {
            // A new stream for every run, so each decode starts at the first byte.
            JBByteStream stream(png.data(), png.size(), png.size());
            image.Load(stream, 0);
        },
        [&] { DecodePngDirect(png, pixels); }, &engine, &reference);
    Report("PNG decode", engine, reference);
    jbbench::BestPair(
        runs,
        [&] {
            JBByteStream stream(jpg.data(), jpg.size(), jpg.size());
            image.Load(stream, 0);
        },
        [&] { DecodeJpegDirect(jpg, pixels); }, &engine, &reference);
    Report("JPEG decode", engine, reference);

    // 3x3 box convolution beside a plain loop over bytes.
    const uint32_t cside = smoke ? 32 : 512;
    RUDOImage small;
    small.Init(cside, cside, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    float box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Done before timing; both sides then use the same weights.
    RUDOImage::NormalizeKernel(box, 9);
    RUDOImage result;
    std::vector<float> plain(size_t(cside) * cside * 4);
    const auto* sp = static_cast<const uint8_t*>(small.GetBitmap());
    jbbench::BestPair(
        runs, [&] { result.Convolve(small, box, 3, 3); },
        [&] {
            for (uint32_t y = 0; y < cside; ++y)
                for (uint32_t x = 0; x < cside; ++x)
                    for (int c = 0; c < 4; ++c) {
                        float sum = 0;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                // Edge pixels repeat: x = 0 with dx = -1 reads column 0. The
                                // signed 64-bit sum matters, since an unsigned 0 - 1 would wrap to
                                // a huge column.
                                int64_t sx = std::min<int64_t>(std::max<int64_t>(int64_t(x) + dx, 0), cside - 1);
                                int64_t sy = std::min<int64_t>(std::max<int64_t>(int64_t(y) + dy, 0), cside - 1);
                                sum += box[(dy + 1) * 3 + dx + 1] * sp[(sy * cside + sx) * 4 + c];
                            }
                        plain[(size_t(y) * cside + x) * 4 + c] = sum;
                    }
        },
        &engine, &reference);
    Report("convolve 3x3", engine, reference);

    // Halving resize (2x2 box means, the linear filter's reduction) beside a
    // plain loop averaging the same byte blocks.
    RUDOImage half;
    JBColorBlendFunc noBlend;
    noBlend.Init(JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_NONE);
    // `cside` is even, so the 2x2 blocks cover the picture exactly and 2 * y + 1 stays inside it.
    const uint32_t hside = cside / 2;
    std::vector<uint8_t> halfPlain(size_t(hside) * hside * 4);
    RUDOImage::Rect from, to;
    from.Init(0, 0, int32_t(cside), int32_t(cside));
    to.Init(0, 0, int32_t(hside), int32_t(hside));
    jbbench::BestPair(
        runs,
        [&] {
            half.Init(hside, hside, small.GetColorFormat(), small.GetPixelFormat());
            half.CopyRect(small, from, to, RUDOImage::FILTER_LINEAR, noBlend);
        },
        [&] {
            for (uint32_t y = 0; y < hside; ++y)
                for (uint32_t x = 0; x < hside; ++x)
                    for (int c = 0; c < 4; ++c) {
                        const size_t a = (size_t(2 * y) * cside + 2 * x) * 4 + c;
                        // The offsets reach the right, lower and lower-right pixels of the same
                        // channel. Four bytes sum to at most 1020, and the division truncates: 1 +
                        // 2 + 2 + 2 gives 1.
                        const unsigned sum = sp[a] + sp[a + 4] + sp[a + size_t(cside) * 4] + sp[a + size_t(cside) * 4 + 4];
                        halfPlain[(size_t(y) * hside + x) * 4 + c] = uint8_t(sum / 4);
                    }
        },
        &engine, &reference);
    Report("resize to half", engine, reference);

    // Cleared first, so that the current context never refers to a deleted one.
    JBContextMgr::SetCurrent(nullptr);
    JBContextMgr::Delete(context);
    return 0;
}
