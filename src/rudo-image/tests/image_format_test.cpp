// The format registry and the PNG, JPEG and WebP readers against outside
// decoders (Pillow, djpeg), the PNG writer against pngcheck, and hostile
// files that must end with no pixels and a clear error; a data buffer's
// bytes load as the file's.
#include <gtest/gtest.h>

#include "jb-math/JBColor.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOImageFormatJpg.h"
#include "rudo-image/RUDOImageFormatPng.h"
#include "rudo-image/RUDOImageFormatWebP.h"
#include "rudo-image/tests/ImageTestSupport.h"

namespace {

using imagetest::Bytes;
using imagetest::ImageContextTest;

uint32_t FormatOfKind(const std::string& kind) {
    if (kind == "A_8") return JBColorFormat::A_8;
    if (kind == "LA_8") return JBColorFormat::LA_8;
    if (kind == "RGB_888") return JBColorFormat::RGB_888;
    return JBColorFormat::RGBA_8888;
}

TEST(ImageFormatName, HashFollowsTheNameRule) {
    struct Case {
        const char* name;
        uint32_t id;
    } cases[] = {{"hmg", 17105},     {"png", 17145},   {"PNG", 17145}, {"Png", 17145}, {"jpg", 17203},
                 {"jpg.old", 17203}, {"webp", 830912}, {"", 0},        {"abcdefX", 0}};
    // Python reimplementation of the rule for the last row.
    std::string out;
    if (jbtest::RunPythonCode("import sys\nn=sys.argv[1]\ns=0\nfor i,c in enumerate(n[:6]):\n"
                              "  if not c.isalnum(): break\n"
                              "  v=int(c) if c.isdigit() else ord(c.upper())-55\n  s+=(v&31)<<(5*i)\nprint(s)\n",
                              {"abcdefX"}, &out) == 0)
        cases[8].id = uint32_t(std::stoul(out));
    for (const Case& c : cases) EXPECT_EQ(RUDOImageFormatMgr::HashFormatName(c.name), c.id) << c.name;
    EXPECT_EQ(RUDOImageFormatMgr::HashFormatName("abcdef"), RUDOImageFormatMgr::HashFormatName("abcdefgh"));
}

TEST_F(ImageContextTest, RegistryReplacesAndDetects) {
    RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->GetFormatCount(), 4u);
    EXPECT_EQ(mgr->GetFormat(nullptr), nullptr);
    EXPECT_EQ(mgr->GetFormat("gif"), nullptr);
    RUDOImageFormat* png = mgr->GetFormat("png");
    ASSERT_NE(png, nullptr);
    RUDOImageFormatPngInstall();  // a second registration replaces the first
    EXPECT_EQ(mgr->GetFormatCount(), 4u);
    EXPECT_NE(mgr->GetFormat("PNG"), nullptr);

    // Unknown bytes: no format, cursor unchanged.
    const char junk[] = "xxxxJUNKJUNKJUNKJUNK";
    JBByteStream stream(junk, sizeof junk, sizeof junk);
    stream.SetCursor(4);
    EXPECT_EQ(mgr->FindFormatForStream(stream, nullptr), nullptr);
    EXPECT_EQ(stream.GetCursor(), 4u);
    RUDOImage image;
    EXPECT_FALSE(image.Load(stream, 0));
    EXPECT_EQ(stream.GetCursor(), 4u);

    // A JPEG without an APPn marker right after SOI is not recognised.
    const unsigned char noApp[8] = {0xFF, 0xD8, 0xFF, 0xDB, 0, 0, 0, 0};
    JBByteStream jpg(noApp, 8, 8);
    EXPECT_EQ(mgr->FindFormatForStream(jpg, nullptr), nullptr);
    const unsigned char app[8] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
    JBByteStream jpg2(app, 8, 8);
    EXPECT_EQ(mgr->FindFormatForStream(jpg2, nullptr), mgr->GetFormat("jpg"));
}

// Every fixture decodes to what the outside decoder gave: PNG and lossless
// WebP byte for byte, JPEG within 2 of djpeg.
TEST_F(ImageContextTest, DecodesLikeTheReferenceDecoders) {
    IMAGETEST_REQUIRE_FIXTURES();
    for (const auto& entry : imagetest::Manifest()) {
        const imagetest::Fixture& f = entry.second;
        if (f.kind == "INDEX" || f.kind == "PALETTE") continue;
        SCOPED_TRACE(f.name);
        const bool palette = f.name.rfind("pal", 0) == 0;
        RUDOImage image;
        ASSERT_TRUE(imagetest::LoadBytes(image, Bytes(f.name), palette ? RUDOImage::TRUECOLOR : 0));
        ASSERT_EQ(image.GetWidth(), f.width);
        ASSERT_EQ(image.GetHeight(), f.height);
        EXPECT_EQ(image.GetPixelFormat(), RUDOImage::PIXEL_FMT_TRUECOLOR);
        std::vector<uint8_t> expect = Bytes(f.name + ".expect");
        if (palette) {
            // Expected as RGBA; compare through the image's colours.
            EXPECT_EQ(image.GetColorFormat(), FormatOfKind(f.kind));
            for (uint32_t y = 0; y < f.height; ++y)
                for (uint32_t x = 0; x < f.width; ++x) {
                    const uint8_t* e = &expect[(size_t(y) * f.width + x) * 4];
                    ASSERT_EQ(image.GetColor(x, y), JBColor::PackRGBA(e[0], e[1], e[2], e[3])) << x << "," << y;
                }
            continue;
        }
        EXPECT_EQ(image.GetColorFormat(), FormatOfKind(f.kind));
        std::vector<uint8_t> got = imagetest::Rows(image, f.width, f.height, f.bpp);
        ASSERT_EQ(got.size(), expect.size());
        if (f.name.find(".jpg") != std::string::npos) {
            int worst = 0;
            for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(expect[i])));
            EXPECT_LE(worst, 2);
        } else {
            EXPECT_EQ(got, expect);
        }
    }
}

// The colour of a palette entry once stored as RGB_565 or RGBA_4444 and
// read back: each channel's top bits, widened by repeating them.
uint32_t QuantisedEntry(const uint8_t* rgba, uint32_t colorFormat) {
    auto widen = [](uint32_t v, int bits) {
        v >>= 8 - bits;
        return (v << (8 - bits)) | (v >> (2 * bits - 8));
    };
    if (colorFormat == JBColorFormat::RGB_565)
        return JBColor::PackRGBA(uint8_t(widen(rgba[0], 5)), uint8_t(widen(rgba[1], 6)), uint8_t(widen(rgba[2], 5)),
                                 255);
    auto four = [](uint32_t v) { return uint8_t((v >> 4) * 17); };
    return JBColor::PackRGBA(four(rgba[0]), four(rgba[1]), four(rgba[2]), four(rgba[3]));
}

// Palettes at depths 1, 2, 4 and 8 keep their indices and colours; with
// QUANTIZE the palette entries take the 16-bit format of their colours
// (RGB_565 without transparency, RGBA_4444 with it), the indices stay.
TEST_F(ImageContextTest, PalettePngsStayIndexed) {
    IMAGETEST_REQUIRE_FIXTURES();
    struct Case {
        const char* name;
        uint32_t transform;
        uint32_t pixelFormat;
        uint32_t colorFormat;
    } cases[] = {{"pal1.png", 0, RUDOImage::PIXEL_FMT_INDEX_4, JBColorFormat::RGB_888},
                 {"pal2.png", 0, RUDOImage::PIXEL_FMT_INDEX_4, JBColorFormat::RGB_888},
                 {"pal4.png", 0, RUDOImage::PIXEL_FMT_INDEX_4, JBColorFormat::RGBA_8888},
                 {"pal8.png", 0, RUDOImage::PIXEL_FMT_INDEX_8, JBColorFormat::RGBA_8888},
                 {"pal1.png", RUDOImage::QUANTIZE, RUDOImage::PIXEL_FMT_INDEX_4, JBColorFormat::RGB_565},
                 {"pal4.png", RUDOImage::QUANTIZE, RUDOImage::PIXEL_FMT_INDEX_4, JBColorFormat::RGBA_4444},
                 {"pal8.png", RUDOImage::QUANTIZE, RUDOImage::PIXEL_FMT_INDEX_8, JBColorFormat::RGBA_4444}};
    auto manifest = imagetest::Manifest();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.transform ? " QUANTIZE" : ""));
        RUDOImage image;
        ASSERT_TRUE(imagetest::LoadBytes(image, Bytes(c.name), c.transform));
        EXPECT_EQ(image.GetPixelFormat(), c.pixelFormat);
        EXPECT_EQ(image.GetColorFormat(), c.colorFormat);
        std::vector<uint8_t> index = Bytes(std::string(c.name) + ".index.expect");
        std::vector<uint8_t> pal = Bytes(std::string(c.name) + ".palette.expect");
        const imagetest::Fixture& f = manifest[c.name];
        for (uint32_t y = 0; y < f.height; ++y)
            for (uint32_t x = 0; x < f.width; ++x) ASSERT_EQ(image.GetPixel(x, y), index[y * f.width + x]);
        for (size_t i = 0; i < pal.size() / 4; ++i) {
            uint32_t a = c.colorFormat == JBColorFormat::RGBA_8888 ? pal[i * 4 + 3] : 255;
            const uint32_t want = c.transform ? QuantisedEntry(&pal[i * 4], c.colorFormat)
                                              : JBColor::PackRGBA(pal[i * 4], pal[i * 4 + 1], pal[i * 4 + 2], a);
            EXPECT_EQ(image.GetPaletteColor(uint32_t(i)), want) << "entry " << i;
        }
    }
}

TEST_F(ImageContextTest, TransformFlags) {
    IMAGETEST_REQUIRE_FIXTURES();
    RUDOImage image;
    // QUANTIZE: 24-bit JPEG to RGB_565, RGBA PNG to RGBA_4444, grey stays.
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("rgb.jpg"), RUDOImage::QUANTIZE));
    EXPECT_EQ(image.GetColorFormat(), JBColorFormat::RGB_565);
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("rgba.png"), RUDOImage::QUANTIZE));
    EXPECT_EQ(image.GetColorFormat(), JBColorFormat::RGBA_4444);
    std::vector<uint8_t> rgba = Bytes("rgba.png.expect");
    uint32_t want =
        JBColor::ConvertFromRGBA(JBColor::PackRGBA(rgba[0], rgba[1], rgba[2], rgba[3]), JBColorFormat::RGBA_4444);
    EXPECT_EQ(image.GetPixel(0, 0), want);
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("grey.png"), RUDOImage::QUANTIZE));
    EXPECT_EQ(image.GetColorFormat(), JBColorFormat::A_8);
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("la.png"), RUDOImage::QUANTIZE));
    EXPECT_EQ(image.GetColorFormat(), JBColorFormat::LA_8);

    // QUANTIZE on WebP: the colours survive (the library's 16-bit modes are not used).
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("lossless.webp"), RUDOImage::QUANTIZE));
    EXPECT_EQ(image.GetColorFormat(), JBColorFormat::RGBA_4444);
    std::vector<uint8_t> webp = Bytes("lossless.webp.expect");
    EXPECT_EQ(image.GetPixel(1, 0), JBColor::ConvertFromRGBA(JBColor::PackRGBA(webp[4], webp[5], webp[6], webp[7]),
                                                             JBColorFormat::RGBA_4444));

    // POW_TWO: 100 x 60 WebP gives 128 x 64 with zero padding.
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("rgb100x60.webp"), RUDOImage::POW_TWO));
    EXPECT_EQ(image.GetWidth(), 128u);
    EXPECT_EQ(image.GetHeight(), 64u);
    std::vector<uint8_t> rgb = Bytes("rgb100x60.webp.expect");
    EXPECT_EQ(imagetest::Rows(image, 100, 60, 3), rgb);
    EXPECT_EQ(image.GetPixel(127, 10), 0u);
    EXPECT_EQ(image.GetPixel(5, 63), 0u);

    // PREMULTIPLY_ALPHA: each colour x (alpha + 1) >> 8.
    ASSERT_TRUE(imagetest::LoadBytes(image, Bytes("rgba.png"), RUDOImage::PREMULTIPLY_ALPHA));
    const uint8_t* p = static_cast<const uint8_t*>(image.GetRowAddr(0));
    EXPECT_EQ(p[0], (rgba[0] * (rgba[3] + 1)) >> 8);
    EXPECT_EQ(p[3], rgba[3]);
}

// Hostile files end with no pixels and a clear error, never an abort or a
// huge allocation.
TEST_F(ImageContextTest, HostileFilesEndWithoutPixels) {
    IMAGETEST_REQUIRE_FIXTURES();
    struct Case {
        const char* name;
        const char* (*lastError)();
        const char* words;
    } cases[] = {
        {"huge.png", RUDOImageFormatPng::GetLastError, "larger than the file"},
        {"short_idat.png", RUDOImageFormatPng::GetLastError, "truncated"},
        {"bad_crc.png", RUDOImageFormatPng::GetLastError, "CRC"},
        {"signature_only.png", RUDOImageFormatPng::GetLastError, "truncated"},
        {"truncated.jpg", RUDOImageFormatJpg::GetLastError, "Premature end"},
        {"bad_huffman.jpg", RUDOImageFormatJpg::GetLastError, "Huffman"},
        {"huge.jpg", RUDOImageFormatJpg::GetLastError, "larger than the file"},
        {"truncated.webp", RUDOImageFormatWebP::GetLastError, ""},
        {"huge.webp", RUDOImageFormatWebP::GetLastError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RUDOImage image;
        std::vector<uint8_t> bytes = Bytes(c.name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_FALSE(imagetest::LoadBytes(image, bytes));
        EXPECT_FALSE(image.IsOK());
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetPixelFormat(), uint32_t(RUDOImage::PIXEL_FMT_NONE));
        std::string error = c.lastError();
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

// A written PNG passes pngcheck and reads back identical.
TEST_F(ImageContextTest, WrittenPngPassesPngcheckAndReadsBack) {
    if (jbtest::RunCommand("command -v pngcheck >/dev/null") != 0) GTEST_SKIP() << "no pngcheck";
    struct Case {
        uint32_t format;
        uint32_t bpp;
    } cases[] = {{JBColorFormat::A_8, 1}, {JBColorFormat::RGB_888, 3}, {JBColorFormat::RGBA_8888, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        RUDOImage image;
        ASSERT_TRUE(image.Init(13, 7, c.format, RUDOImage::PIXEL_FMT_TRUECOLOR));
        auto* bits = static_cast<uint8_t*>(image.GetBitmapMutable());
        for (size_t i = 0; i < image.GetBitmapSize(); ++i) bits[i] = uint8_t(i * 37 + c.format);
        JBMemStream out;
        ASSERT_TRUE(image.Write(out, "png"));
        std::vector<uint8_t> file(size_t(out.GetLength()));
        out.SetCursor(0);
        out.ReadBytes(file.data(), file.size());
        std::string path = dir.file("w.png");
        ASSERT_TRUE(jbtest::WriteFileBytes(path, file));
        std::string report;
        EXPECT_EQ(jbtest::RunCommand("pngcheck -q " + jbtest::ShellQuote(path), &report), 0) << report;
        RUDOImage back;
        ASSERT_TRUE(imagetest::LoadBytes(back, file));
        EXPECT_EQ(back.GetColorFormat(), c.format);
        EXPECT_EQ(imagetest::Rows(back, 13, 7, c.bpp), imagetest::Rows(image, 13, 7, c.bpp));
        // Through a file and the file loader too.
        ASSERT_TRUE(back.Load(path.c_str(), 0));
        EXPECT_EQ(imagetest::Rows(back, 13, 7, c.bpp), imagetest::Rows(image, 13, 7, c.bpp));
    }
    // Formats PNG does not store as they are are refused, not written invalid.
    RUDOImage quantized;
    quantized.Init(2, 2, JBColorFormat::RGBA_4444, RUDOImage::PIXEL_FMT_TRUECOLOR);
    JBMemStream out;
    EXPECT_FALSE(quantized.Write(out, "png"));
    EXPECT_FALSE(quantized.Write(out, "jpg"));
    EXPECT_FALSE(quantized.Write(out, "hmg"));
}

// A data buffer's bytes decode as the file's do, and the buffer is free
// again afterwards (a load that kept its lock would hang the next reader);
// an empty buffer gives no pixels.
TEST_F(ImageContextTest, LoadsADataBuffersBytes) {
    RUDOImage image;
    ASSERT_TRUE(image.Init(5, 3, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR));
    auto* bits = static_cast<uint8_t*>(image.GetBitmapMutable());
    for (size_t i = 0; i < image.GetBitmapSize(); ++i) bits[i] = uint8_t(i * 29 + 3);
    JBMemStream out;
    ASSERT_TRUE(image.Write(out, "png"));
    std::vector<uint8_t> file(size_t(out.GetLength()));
    out.SetCursor(0);
    out.ReadBytes(file.data(), file.size());
    RUDODataBuffer buffer;
    ASSERT_TRUE(buffer.Load(file.data(), file.size()));
    RUDOImage back;
    ASSERT_TRUE(back.LoadFromBuffer(buffer, 0));
    EXPECT_EQ(imagetest::Rows(back, 5, 3, 4), imagetest::Rows(image, 5, 3, 4));
    EXPECT_EQ(buffer.GetSize(), file.size());
    RUDODataBuffer empty;
    EXPECT_FALSE(back.LoadFromBuffer(empty, 0));
    EXPECT_FALSE(back.IsOK());
}

TEST_F(ImageContextTest, MissingFileLogsAndStaysEmpty) {
    RUDOImage image;
    EXPECT_FALSE(image.Load(dir.file("nothing.png").c_str(), 0));
    EXPECT_FALSE(image.IsOK());
}

}  // namespace
