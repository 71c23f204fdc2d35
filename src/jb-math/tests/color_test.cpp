// Colour formats, single-pixel arithmetic, blending and the row filters.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "JBOracleTable.h"
#include "jb-math/JBBitBuffer.h"
#include "jb-math/JBColor.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBInterpolate.h"
#include "jb-math/JBMatrix4x4.h"

namespace {

// Red is the low byte and alpha the high one. Nothing is masked, so an argument above 255 would
// spill into the next channel.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }
// i runs from 0 for red to 3 for alpha.
uint32_t Ch(uint32_t c, int i) { return (c >> (8 * i)) & 0xff; }

// Writes bytes in memory order, high nibble first, so a little-endian pixel reads as r, g, b, a.
std::string Hex(const void* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < n; ++i) {
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

std::vector<uint32_t> RandomColors(size_t n, std::mt19937& gen) {
    std::vector<uint32_t> v(n);
    for (uint32_t& c : v) c = (uint32_t)gen();
    // Channel edge values: alpha 15/16 at the 5551 threshold, 0 and 255.
    const uint32_t edges[] = {0x00000000u,         0xffffffffu,        Rgba(255, 0, 0, 15),
                              Rgba(0, 255, 0, 16), Rgba(7, 8, 3, 127), Rgba(248, 252, 4, 128)};
    // The edge colours replace the first random ones. A row shorter than six gets only the leading
    // ones, so a single pixel is always 0.
    for (size_t i = 0; i < n && i < 6; ++i) v[i] = edges[i];
    return v;
}

JBColorBlendFunc Func(int32_t s, int32_t d, int32_t eq) {
    JBColorBlendFunc f;
    f.Init(s, d, eq);
    return f;
}

}  // namespace

TEST(JBColor, Depths) {
    // Indexed by format id. Id 9 is one past the last format and must give depth 0, and the
    // conversions give 0 for unknown ids.
    const uint32_t want[] = {1, 4, 8, 16, 24, 16, 16, 16, 32};
    for (uint32_t f = 0; f < 9; ++f) EXPECT_EQ(JBColor::GetDepthInBits(f), want[f]);
    EXPECT_EQ(JBColor::GetDepthInBits(9), 0u);
    EXPECT_EQ(JBColor::ConvertFromRGBA(0xffffffff, 9), 0u);
    EXPECT_EQ(JBColor::ConvertToRGBA(0xffff, 77), 0u);
}

TEST(JBColor, StatedConversions) {
    // Full 5- and 6-bit channels must widen to 255, not to 248 or 252 as a plain shift would give.
    EXPECT_EQ(JBColor::ConvertToRGBA(0xffff, JBColorFormat::RGB_565), 0xffffffffu);
    // Red is the top nibble here, and each nibble widens by a factor of 17: 1, 2, 3, 4 become 17,
    // 34, 51, 68.
    EXPECT_EQ(JBColor::ConvertToRGBA(0x1234, JBColorFormat::RGBA_4444), Rgba(17, 34, 51, 68));
    // The luminance is taken from red alone: green 1 and blue 2 leave no trace in the 200. Alpha
    // goes into the high byte.
    uint32_t la = JBColor::ConvertFromRGBA(Rgba(200, 1, 2, 100), JBColorFormat::LA_8);
    EXPECT_EQ(la, 200u | (100u << 8));
    EXPECT_EQ(JBColor::ConvertToRGBA(la, JBColorFormat::LA_8), Rgba(200, 200, 200, 100));
    EXPECT_EQ(JBColor::ConvertFromRGBA(JBColor::ConvertToRGBA(la, JBColorFormat::LA_8), JBColorFormat::LA_8), la);
    // The alpha-only formats widen to black with the stored alpha: 1 becomes 255 at one bit, and 5
    // becomes 5 * 17 = 85 at four.
    EXPECT_EQ(JBColor::ConvertToRGBA(1, JBColorFormat::A_1), 0xff000000u);
    EXPECT_EQ(JBColor::ConvertToRGBA(0x5, JBColorFormat::A_4), 85u << 24);
    // This format has no alpha, so widening sets it to 255.
    EXPECT_EQ(JBColor::ConvertToRGBA(0x123456, JBColorFormat::RGB_888), 0xff123456u);
}

TEST(JBColor, Rgba5551AlphaThresholdOnRows) {
    // The one-bit alpha turns on between 15 and 16, not at the middle of the range. The test goes
    // through Convert, so it covers the row path.
    uint32_t row[2] = {Rgba(10, 20, 30, 15), Rgba(10, 20, 30, 16)};
    uint16_t packed[2];
    uint32_t back[2];
    JBColor::Convert(packed, JBColorFormat::RGBA_5551, row, JBColorFormat::RGBA_8888, 2);
    JBColor::Convert(back, JBColorFormat::RGBA_8888, packed, JBColorFormat::RGBA_5551, 2);
    EXPECT_EQ(Ch(back[0], 3), 0u);
    EXPECT_EQ(Ch(back[1], 3), 255u);
}

TEST(JBColor, A1RowOfNinePixels) {
    uint32_t row[9];
    for (int i = 0; i < 9; ++i) row[i] = (i == 0 || i == 8) ? 0xff000000u : 0u;
    // Filled with 0xaa so that bits left unwritten would show. Pixels 1 to 7 must clear theirs,
    // and pixel 8 is bit 0 of the second byte, the only bit of that byte checked.
    std::vector<uint8_t> out(JBBitBuffer::GetRowSize(1, 9), 0xaa);
    ASSERT_EQ(out.size(), 2u);
    JBColor::Convert(out.data(), JBColorFormat::A_1, row, JBColorFormat::RGBA_8888, 9);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1] & 1, 1);
}

// Every packed value of the small formats (and a sample of the wide ones)
// survives widening to RGBA and narrowing back.
TEST(JBColor, PackedValuesRoundTripThroughRgba) {
    std::mt19937 gen(21);
    for (uint32_t f = 0; f < 9; ++f) {
        uint32_t depth = JBColor::GetDepthInBits(f);
        // Formats up to 16 bits are tried in full, at most 65536 values. The wider ones use random
        // draws, which also avoids a shift by 32.
        uint32_t limit = depth >= 24 ? 200000 : (1u << depth);
        for (uint32_t i = 0; i < limit; ++i) {
            uint32_t v = depth >= 24 ? ((uint32_t)gen() & (depth == 24 ? 0xffffffu : 0xffffffffu)) : i;
            uint32_t c = JBColor::ConvertToRGBA(v, f);
            // Lossless only in this direction. Starting from RGBA, a narrow format would already
            // have lost low bits.
            ASSERT_EQ(JBColor::ConvertFromRGBA(c, f), v) << "format " << f << " value " << v;
        }
    }
}

TEST(JBColorOracle, RowPackingMatchesNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    std::mt19937 gen(5);
    JBOracleTable table;
    for (uint32_t f = 0; f < 9; ++f)
        for (size_t n : {1u, 2u, 7u, 9u, 64u, 2049u}) {
            std::vector<uint32_t> src = RandomColors(n, gen);
            // Starts at zero so that the unused bits in the last byte of the 1- and 4-bit rows
            // have a known value in the table.
            std::vector<uint8_t> packed(JBBitBuffer::GetRowSize(JBColor::GetDepthInBits(f), n), 0);
            // Filled with a pattern so that a pixel Convert skipped would reach the oracle as a
            // wrong value.
            std::vector<uint32_t> back(n, 0x5a5a5a5a);
            JBColor::Convert(packed.data(), f, src.data(), JBColorFormat::RGBA_8888, n);
            JBColor::Convert(back.data(), JBColorFormat::RGBA_8888, packed.data(), f, n);
            // The fields are format, count, source, packed row and the row read back. Nine formats
            // times six lengths make 54 rows.
            table.RawRow(std::to_string(f) + " " + std::to_string(n) + " " + Hex(src.data(), n * 4) + " " +
                         Hex(packed.data(), packed.size()) + " " + Hex(back.data(), n * 4));
        }
    table.Check("color_oracle.py");
}

TEST(JBColor, LongRowsMatchPixelByPixel) {
    std::mt19937 gen(8);
    const size_t n = 5000;  // crosses two batch boundaries
    for (uint32_t sf = 0; sf < 9; ++sf) {
        std::vector<uint8_t> src(JBBitBuffer::GetRowSize(JBColor::GetDepthInBits(sf), n));
        for (uint8_t& b : src) b = (uint8_t)gen();
        for (uint32_t df = 0; df < JBColorFormat::TOTAL; ++df) {
            std::vector<uint8_t> dst(JBBitBuffer::GetRowSize(JBColor::GetDepthInBits(df), n), 0);
            JBColor::Convert(dst.data(), df, src.data(), sf, n);
            for (size_t i = 0; i < n; ++i) {
                // The expected pixel goes through RGBA one value at a time. When sf equals df this
                // gives the source value back, as the round-trip test shows.
                uint32_t c =
                    JBColor::ConvertToRGBA(JBBitBuffer::GetValue(src.data(), i, JBColor::GetDepthInBits(sf)), sf);
                ASSERT_EQ(JBBitBuffer::GetValue(dst.data(), i, JBColor::GetDepthInBits(df)),
                          JBColor::ConvertFromRGBA(c, df))
                    << sf << "->" << df << " pixel " << i;
            }
        }
    }
}

TEST(JBColor, ConvertWithUnknownFormats) {
    // dst starts with values that differ from src, so a write in either call would show in the
    // checked elements.
    uint32_t src[3] = {1, 2, 3}, dst[3] = {7, 8, 9};
    JBColor::Convert(dst, JBColorFormat::RGBA_8888, src, 12, 3);  // unknown source: nothing happens
    EXPECT_EQ(dst[0], 7u);
    JBColor::Convert(dst, 12, src, JBColorFormat::RGBA_8888, 3);  // unknown destination: nothing written
    EXPECT_EQ(dst[2], 9u);
}

TEST(JBColor, PackFloatsTruncateAndWrap) {
    // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(JBColor::PackRGBA(1.0f, 0.5f, 0.0f, 1.0f), Rgba(255, 127, 0, 255));
    JBColorVec v;
    v.Set(1.5f, 0.0f, 0.0f, 1.0f);
    // Values above 1 wrap instead of clamping: 1.5 * 255 is cut to 382, and 382 - 256 = 126.
    EXPECT_EQ(Ch(v.PackRGBA(), 0), 126u);
    EXPECT_EQ(Ch(v.PackRGBA(), 3), 255u);
    v.Set(-0.5f, 0.0f, 0.0f, 0.0f);
    // -0.5 * 255 is cut towards zero to -127, whose low byte is 129.
    EXPECT_EQ(Ch(v.PackRGBA(), 0), (uint32_t)(-127 & 0xff));
    v.Set(std::nanf(""), 1e30f, 0.0f, 0.0f);  // no integer holds these: 0
    EXPECT_EQ(v.PackRGBA(), 0u);
    // The casts select the overload that takes bytes as they are instead of scaling floats.
    EXPECT_EQ(JBColor::PackRGBA((uint8_t)1, (uint8_t)2, (uint8_t)3, (uint8_t)4), 0x04030201u);
}

TEST(JBColor, ChannelArithmetic) {
    uint32_t a = Rgba(200, 10, 128, 255), b = Rgba(100, 20, 127, 1);
    // Red would be 300 and stops at 255. Below, green 10 - 20 stops at 0. Neither may carry into
    // or borrow from the next channel.
    EXPECT_EQ(JBColor::AddSaturated(a, b), Rgba(255, 30, 255, 255));
    EXPECT_EQ(JBColor::SubSaturated(a, b), Rgba(100, 0, 1, 254));
    // Halves are cut off: blue (128 + 127) / 2 gives 127.
    EXPECT_EQ(JBColor::Average(a, b), Rgba(150, 15, 127, 128));
    // With four inputs blue is 383 / 4 = 95.75 and alpha 511 / 4 = 127.75, cut to 95 and 127.
    EXPECT_EQ(JBColor::Average(a, b, a, Rgba(0, 0, 0, 0)), Rgba(125, 10, 95, 127));
    // 255 scaled by 128 must give 128, where a plain 255 * 128 / 256 would be cut to 127.
    EXPECT_EQ(JBColor::Scale(Rgba(255, 128, 1, 200), 128), Rgba(128, 64, 0, 100));

    uint32_t c0 = Rgba(0, 255, 100, 10), c1 = Rgba(255, 0, 100, 20), c2 = Rgba(10, 10, 0, 30),
             c3 = Rgba(20, 0, 255, 40);
    EXPECT_EQ(JBColor::Bilerp(c0, c1, c2, c3, 0, 0), c0);
    // x = 128: top = (127, 128 [255 + floor(-255*128/256) = 255 - 128], 100, 15).
    uint32_t top = JBColor::Bilerp(c0, c1, c2, c3, 128, 0);
    EXPECT_EQ(top, Rgba(127, 127, 100, 15));
    uint32_t mid = JBColor::Bilerp(c0, c1, c2, c3, 128, 128);
    // bottom = (15, 5, 127, 35); top + floor((bottom - top) * 128 / 256).
    EXPECT_EQ(mid, Rgba(127 - 56, 127 - 61, 100 + 13, 25));

    // Each axis switches at 128: x picks c1 over c0, y picks c2 over c0, and both together pick
    // c3.
    EXPECT_EQ(JBColor::Nearest(c0, c1, c2, c3, 127, 127), c0);
    EXPECT_EQ(JBColor::Nearest(c0, c1, c2, c3, 128, 127), c1);
    EXPECT_EQ(JBColor::Nearest(c0, c1, c2, c3, 127, 128), c2);
    EXPECT_EQ(JBColor::Nearest(c0, c1, c2, c3, 255, 255), c3);
}

TEST(JBColor, Blend) {
    uint32_t s = Rgba(200, 100, 50, 128), d = Rgba(100, 150, 250, 64);
    // EQ_NONE returns the source as it is, even with both factors at zero.
    EXPECT_EQ(JBColor::Blend(
                  s, d, Func(JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_NONE)),
              s);
    // Red and blue both sum to 300 and stop at 255.
    EXPECT_EQ(JBColor::Blend(
                  s, d, Func(JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::EQ_ADD)),
              Rgba(255, 250, 255, 192));
    // EQ_SUB is source minus destination, with negative results held at 0. EQ_SUB_INV below swaps
    // the two, so the channels that were 0 here become 50 and 200.
    EXPECT_EQ(JBColor::Blend(
                  s, d, Func(JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::EQ_SUB)),
              Rgba(100, 0, 0, 64));
    EXPECT_EQ(JBColor::Blend(
                  s, d, Func(JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::EQ_SUB_INV)),
              Rgba(0, 50, 200, 0));
    // 9 is not a known equation, and the result is 0 rather than either input.
    EXPECT_EQ(JBColor::Blend(s, d, Func(JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_ONE, 9)), 0u);
    // Classic alpha blending: S * Sa + D * (1 - Sa), per channel truncated.
    uint32_t over = JBColor::Blend(s, d,
                                   Func(JBColorBlendFunc::FACTOR_SRC_ALPHA,
                                        JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_ALPHA, JBColorBlendFunc::EQ_ADD));
    // The two products are cut separately before the sum. Red is 100 + 49 = 149, while one cut at
    // the end would give 150.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Ch(over, i), Ch(s, i) * 128 / 255 + Ch(d, i) * 127 / 255) << i;
    // Constant factors: 0001 keeps only alpha, 1110 only colour.
    EXPECT_EQ(JBColor::Blend(
                  s, d, Func(JBColorBlendFunc::FACTOR_0001, JBColorBlendFunc::FACTOR_1110, JBColorBlendFunc::EQ_ADD)),
              Rgba(100, 150, 250, 128));
    // Colour factors from the other pixel.
    uint32_t mod = JBColor::Blend(
        s, d, Func(JBColorBlendFunc::FACTOR_DST_COLOR, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_ADD));
    // The factor for each channel is the same channel of the other pixel: red is 200 * 100 / 255,
    // cut to 78.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Ch(mod, i), Ch(s, i) * Ch(d, i) / 255) << i;
}

TEST(JBColor, PremultiplyAlpha) {
    uint32_t px[3] = {Rgba(255, 255, 255, 128), Rgba(10, 200, 77, 255), Rgba(255, 100, 3, 0)};
    JBColor::PremultiplyAlpha(px, JBColorFormat::RGBA_8888, 3);
    // Full colour at alpha 128 becomes 128, alpha 255 changes nothing and alpha 0 clears the
    // colour. Alpha itself is kept.
    EXPECT_EQ(px[0], Rgba(128, 128, 128, 128));
    EXPECT_EQ(px[1], Rgba(10, 200, 77, 255));
    EXPECT_EQ(px[2], Rgba(0, 0, 0, 0));

    uint16_t la[1] = {(uint16_t)(200 | (100 << 8))};
    JBColor::PremultiplyAlpha(la, JBColorFormat::LA_8, 1);
    EXPECT_EQ(la[0], (uint16_t)((200 * 100 / 256) | (100 << 8)));

    uint16_t p4[1] = {0xf8a8};  // r 15, g 8, b 10, a 8
    JBColor::PremultiplyAlpha(p4, JBColorFormat::RGBA_4444, 1);
    // Alpha 8 halves the channels: 15 becomes 7.5 and is cut to 7, 8 becomes 4 and 10 becomes 5.
    EXPECT_EQ(p4[0], (uint16_t)((7 << 12) | (4 << 8) | (5 << 4) | 8));

    // Bit 15 is the alpha bit. The first value has it clear and drops to 0, and the second has it
    // set and stays as it is.
    uint16_t p5[2] = {0x7fff, 0x8123};
    JBColor::PremultiplyAlpha(p5, JBColorFormat::RGBA_5551, 2);
    EXPECT_EQ(p5[0], 0);
    EXPECT_EQ(p5[1], 0x8123);

    // There is no alpha to multiply by, so the pixel must stay the same.
    uint8_t rgb[3] = {1, 2, 3};
    JBColor::PremultiplyAlpha(rgb, JBColorFormat::RGB_888, 1);
    EXPECT_EQ(rgb[2], 3);
}

TEST(JBColor, Filters) {
    uint32_t red[1] = {Rgba(255, 0, 0, 255)};
    JBColor::Desaturate(red, JBColorFormat::RGBA_8888, 1, 0.2126f, 0.7152f, 0.0722f, 0.5f);
    // The grey level is 255 * 0.2126 = 54.2. Halfway to it, red is 154.6 and the other two are
    // 27.1, all cut to whole numbers.
    EXPECT_EQ(red[0], Rgba(154, 27, 27, 255));
    uint32_t keep[1] = {Rgba(1, 2, 3, 4)};
    JBColor::Desaturate(keep, JBColorFormat::RGBA_8888, 1, 0.2126f, 0.7152f, 0.0722f, 0.0f);
    EXPECT_EQ(keep[0], Rgba(1, 2, 3, 4));
    // Full desaturation, and every alpha value comes through unchanged.
    std::vector<uint32_t> row(256);
    for (uint32_t a = 0; a < 256; ++a) row[a] = Rgba(0, 255, 0, a);
    JBColor::Desaturate(row.data(), JBColorFormat::RGBA_8888, 256, 0.2126f, 0.7152f, 0.0722f, 1.0f);
    for (uint32_t a = 0; a < 256; ++a) {
        EXPECT_EQ(Ch(row[a], 3), a);
        // Only green is lit, so full desaturation sets the colour to 255 * 0.7152 = 182.4, cut to
        // 182.
        EXPECT_EQ(Ch(row[a], 0), (uint32_t)(255.0f * 0.7152f));
    }

    uint32_t g[2] = {Rgba(64, 128, 255, 77), Rgba(0, 1, 2, 3)};
    JBColor::GammaCorrection(g, JBColorFormat::RGBA_8888, 2, 2.0f);
    // A gamma of 2 takes the square root of the channel scaled to 0..1: 64 becomes 127. 255 stays
    // at 255, and alpha is not corrected.
    EXPECT_EQ(Ch(g[0], 0), (uint32_t)(255.0f * std::sqrt(64.0f / 255.0f)));
    EXPECT_EQ(Ch(g[0], 2), 255u);
    EXPECT_EQ(Ch(g[0], 3), 77u);
    uint32_t g1[1] = {Rgba(9, 8, 7, 6)};
    JBColor::GammaCorrection(g1, JBColorFormat::RGBA_8888, 1, 1.0f);
    EXPECT_EQ(g1[0], Rgba(9, 8, 7, 6));

    // A matrix that swaps red and blue and halves alpha.
    JBMatrix4x4 m;
    for (float& v : m.m) v = 0;
    // The swap is symmetric, so the expected result does not depend on which index of At is the
    // row.
    m.At(0, 2) = 1;
    m.At(1, 1) = 1;
    m.At(2, 0) = 1;
    m.At(3, 3) = 0.5f;
    uint32_t cm[1] = {Rgba(255, 51, 0, 255)};
    // The last argument is the strength: 1 gives the full matrix result, with alpha 127.5 cut to
    // 127, and 0 below leaves the pixel as it was.
    JBColor::ApplyColorMatrix(cm, JBColorFormat::RGBA_8888, 1, m, 1.0f);
    EXPECT_EQ(cm[0], Rgba(0, 51, 255, 127));
    uint32_t cm2[1] = {Rgba(255, 51, 0, 255)};
    JBColor::ApplyColorMatrix(cm2, JBColorFormat::RGBA_8888, 1, m, 0.0f);
    EXPECT_EQ(cm2[0], Rgba(255, 51, 0, 255));

    uint8_t la[4] = {10, 200, 90, 5};
    // Luminance is tested against the red byte 50 and alpha against the green byte 100, not the
    // alpha byte: 5 must fall to 0, though it is above that byte's 0.
    JBColor::SimpleThreshold(la, JBColorFormat::LA_8, 2, Rgba(50, 100, 0, 0));
    EXPECT_EQ(la[0], 0);
    EXPECT_EQ(la[1], 255);
    EXPECT_EQ(la[2], 255);
    EXPECT_EQ(la[3], 0);
    uint16_t p565[1] = {0xffff};
    JBColor::SimpleThreshold(p565, JBColorFormat::RGB_565, 1, 0);
    EXPECT_EQ(p565[0], 0xffff);
}

TEST(JBColorVec, Operations) {
    // Bytes are divided by 255, so 51 becomes 0.2 and 102 becomes 0.4.
    JBColorVec c = JBColorVec::FromRGBA(Rgba(255, 0, 51, 102));
    EXPECT_FLOAT_EQ(c.mR, 1.0f);
    EXPECT_FLOAT_EQ(c.mB, 0.2f);
    EXPECT_FLOAT_EQ(c.mA, 0.4f);
    JBColorVec d;
    d.Set(0.5f, 0.5f, 0.9f, 0.8f);
    JBColorVec e = c;
    // Red 1 + 0.5 and blue 0.2 + 0.9 both pass 1 and are held there.
    e.AddClamped(d);
    EXPECT_EQ(e.mR, 1.0f);
    EXPECT_FLOAT_EQ(e.mB, 1.0f);
    e = c;
    // Green 0 - 0.5 is held at 0.
    e.SubClamped(d);
    EXPECT_FLOAT_EQ(e.mR, 0.5f);
    EXPECT_EQ(e.mG, 0.0f);
    e = c;
    e.Modulate(d);
    EXPECT_FLOAT_EQ(e.mA, 0.32f);
    // Black here is opaque: alpha is 1, not 0.
    e.SetBlack();
    EXPECT_EQ(e.mA, 1.0f);
    EXPECT_EQ(e.mR, 0.0f);
    e.SetWhite();
    EXPECT_TRUE(e.IsEqual(JBColorVec::FromRGBA(0xffffffff)));
    JBColorVec n;
    // NaN is not equal to itself, so a vector holding one differs even from itself.
    n.Set(std::nanf(""), 0, 0, 0);
    EXPECT_FALSE(n.IsEqual(n));
    // Halfway between red 1 and red 0.5 is 0.75. The FLAT mode below still gives the first colour
    // at 0.5.
    e.Lerp(JBInterpolate::LINEAR, c, d, 0.5f);
    EXPECT_FLOAT_EQ(e.mR, 0.75f);
    e.Lerp(JBInterpolate::FLAT, c, d, 0.5f);
    EXPECT_TRUE(e.IsEqual(c));
}
