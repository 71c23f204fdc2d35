// Sections: helpers; format conversion; channel arithmetic; blend; row
// conversion; row filters.
#include "jb-math/JBColor.h"

#include <cmath>
#include <cstring>

#include "jb-math/JBBitBuffer.h"
#include "jb-math/JBMatrix4x4.h"

// ---- helpers ----------------------------------------------------------------

namespace {

// Channel i of a canonical colour: 0 is red in the lowest byte, then green, blue and alpha in the
// highest.
inline uint32_t Ch(uint32_t c, int i) { return (c >> (i * 8)) & 0xffu; }
// Each channel is masked so that an oversized value cannot spill into its neighbour.
inline uint32_t Pack4(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r & 0xffu) | ((g & 0xffu) << 8) | ((b & 0xffu) << 16) | ((a & 0xffu) << 24);
}

// Floor division by 256 for a possibly negative numerator.
inline int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// Pixels per step in Convert. The array of 32-bit colours takes 8192 bytes of stack. As a multiple
// of 8 it also lets every batch of 1-bit and 4-bit pixels begin on a whole byte.
const size_t kBatch = 2048;

}  // namespace

uint32_t JBColor::TruncByte(float v) {
    // A float-to-integer conversion outside the integer's range is undefined;
    // such values (and NaN) have no meaningful low byte anyway.
    if (!(std::fabs(v) < 9.0e18f)) return 0;
    // Keeps the low byte of the truncated value and does not clamp: 300 gives 44 and -1 gives 255.
    // The signed step comes first because converting a negative float straight to an unsigned type
    // is undefined.
    return (uint32_t)((uint64_t)(int64_t)v & 0xffu);
}

// ---- format conversion ------------------------------------------------------

uint32_t JBColor::GetDepthInBits(uint32_t format) {
    // Indexed by format number. The same depths stand in kDepthOf below, and the two tables must
    // stay equal.
    static const uint32_t kDepth[JBColorFormat::TOTAL] = {1, 4, 8, 16, 24, 16, 16, 16, 32};
    // 0 marks an unknown format; Convert and ForEachPixel use it as their range check.
    return format < JBColorFormat::TOTAL ? kDepth[format] : 0;
}

namespace {

// Inline so that the row loops below, instantiated per format, fold the
// switch away.
inline uint32_t NarrowPixel(uint32_t c, uint32_t format) {
    uint32_t r = Ch(c, 0), g = Ch(c, 1), b = Ch(c, 2), a = Ch(c, 3);
    switch (format) {
        // The top bit decides, so alpha 128 and above becomes 1.
        case JBColorFormat::A_1: return a >> 7;
        case JBColorFormat::A_4: return a >> 4;
        case JBColorFormat::A_8: return a;
        // Luminance is taken from red alone; green and blue are dropped rather than averaged.
        case JBColorFormat::LA_8: return r | (a << 8);
        case JBColorFormat::RGB_888: return c & 0xffffffu;
        // Red goes into the top bits here, while RGBA_5551 below has it in the lowest ones.
        case JBColorFormat::RGB_565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        // The alpha bit is set from 16 upwards, not from the middle of the range: 15 gives 0 and
        // 16 gives 1.
        case JBColorFormat::RGBA_5551: return (r >> 3) | ((b >> 3) << 10) | ((g >> 3) << 5) | (a >= 16 ? 0x8000u : 0u);
        case JBColorFormat::RGBA_4444: return ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4);
        case JBColorFormat::RGBA_8888: return c;
        default: return 0;
    }
}

// Expands a packed value to a canonical colour. Formats with alpha only become black with that
// alpha, and formats without alpha become opaque. NarrowPixel takes the top bits of each channel,
// so narrowing a widened value gives the packed value back.
inline uint32_t WidenPixel(uint32_t v, uint32_t format) {
    switch (format) {
        case JBColorFormat::A_1: return (v & 1u) ? 0xff000000u : 0u;
        // Multiplying by 17 repeats the nibble, so the full range is reached: 0xf * 17 = 255 and
        // 0x8 * 17 = 0x88.
        case JBColorFormat::A_4: return ((v & 0xfu) * 17u) << 24;
        case JBColorFormat::A_8: return (v & 0xffu) << 24;
        case JBColorFormat::LA_8: {
            uint32_t l = v & 0xffu, a = (v >> 8) & 0xffu;
            return Pack4(l, l, l, a);
        }
        case JBColorFormat::RGB_888: return (v & 0xffffffu) | 0xff000000u;
        case JBColorFormat::RGB_565: {
            uint32_t r = (v >> 11) & 31u, g = (v >> 5) & 63u, b = v & 31u;
            // The top bits of each channel are repeated in the low ones so that the maximum maps
            // to 255: 31 * 8 + 31 / 4 = 248 + 7, and for green 63 * 4 + 63 / 16 = 252 + 3.
            return Pack4(r * 8 + r / 4, g * 4 + g / 16, b * 8 + b / 4, 255);
        }
        case JBColorFormat::RGBA_5551: {
            uint32_t r = v & 31u, g = (v >> 5) & 31u, b = (v >> 10) & 31u;
            return Pack4(r * 8 + r / 4, g * 8 + g / 4, b * 8 + b / 4, (v & 0x8000u) ? 255 : 0);
        }
        case JBColorFormat::RGBA_4444: {
            uint32_t r = (v >> 12) & 15u, g = (v >> 8) & 15u, b = (v >> 4) & 15u, a = v & 15u;
            return Pack4(r * 17, g * 17, b * 17, a * 17);
        }
        case JBColorFormat::RGBA_8888: return v;
        default: return 0;
    }
}

// A compile-time copy of the depth table, needed because the depth is passed on as a template
// argument.
constexpr uint32_t kDepthOf[JBColorFormat::TOTAL] = {1, 4, 8, 16, 24, 16, 16, 16, 32};

// Packed value access with the depth known at compile time.
template <uint32_t Depth>
inline uint32_t ReadPacked(const uint8_t* b, size_t i) {
    // Depth is a constant in each instance, so only one of these branches remains. The layouts
    // must match JBBitBuffer::GetValue, which ForEachPixel uses on the same rows.
    if (Depth == 1) return (b[i >> 3] >> (i & 7)) & 1u;
    if (Depth == 4) return (b[i >> 1] >> ((i & 1) * 4)) & 0xfu;
    if (Depth == 8) return b[i];
    if (Depth == 16) return (uint32_t)b[i * 2] | ((uint32_t)b[i * 2 + 1] << 8);
    if (Depth == 24) return (uint32_t)b[i * 3] | ((uint32_t)b[i * 3 + 1] << 8) | ((uint32_t)b[i * 3 + 2] << 16);
    return JBBitBuffer::GetValue(b, i, 32);
}

// Depths 1 and 4 fall through to SetValue, which preserves the other pixels in a shared byte.
// Depth 32 takes that path too.
template <uint32_t Depth>
inline void WritePacked(uint8_t* b, size_t i, uint32_t v) {
    if (Depth == 8) {
        b[i] = (uint8_t)v;
        return;
    }
    if (Depth == 16) {
        b[i * 2] = (uint8_t)v;
        b[i * 2 + 1] = (uint8_t)(v >> 8);
        return;
    }
    if (Depth == 24) {
        b[i * 3] = (uint8_t)v;
        b[i * 3 + 1] = (uint8_t)(v >> 8);
        b[i * 3 + 2] = (uint8_t)(v >> 16);
        return;
    }
    JBBitBuffer::SetValue(b, v, i, Depth);
}

// start counts pixels, not bytes, so a run may begin inside a byte at 1 or 4 bits. The output is
// filled from index 0.
template <uint32_t F>
void WidenRun(const void* src, size_t start, size_t n, uint32_t* out) {
    const uint8_t* b = (const uint8_t*)src;
    for (size_t i = 0; i < n; ++i) out[i] = WidenPixel(ReadPacked<kDepthOf[F]>(b, start + i), F);
}

// The counterpart of WidenRun: in is read from index 0 and the packed pixels are written from
// pixel start onwards.
template <uint32_t F>
void NarrowRun(void* dst, size_t start, size_t n, const uint32_t* in) {
    uint8_t* b = (uint8_t*)dst;
    for (size_t i = 0; i < n; ++i) WritePacked<kDepthOf[F]>(b, start + i, NarrowPixel(in[i], F));
}

typedef void (*WidenFn)(const void*, size_t, size_t, uint32_t*);
typedef void (*NarrowFn)(void*, size_t, size_t, const uint32_t*);

// Indexed by format number without a check, so the format must have been tested first, as Convert
// does through the depth. A new format needs an entry here, in kNarrow and in both depth tables.
const WidenFn kWiden[JBColorFormat::TOTAL] = {WidenRun<0>, WidenRun<1>, WidenRun<2>, WidenRun<3>, WidenRun<4>,
                                              WidenRun<5>, WidenRun<6>, WidenRun<7>, WidenRun<8>};
const NarrowFn kNarrow[JBColorFormat::TOTAL] = {NarrowRun<0>, NarrowRun<1>, NarrowRun<2>, NarrowRun<3>, NarrowRun<4>,
                                                NarrowRun<5>, NarrowRun<6>, NarrowRun<7>, NarrowRun<8>};

}  // namespace

uint32_t JBColor::ConvertFromRGBA(uint32_t c, uint32_t format) { return NarrowPixel(c, format); }

uint32_t JBColor::ConvertToRGBA(uint32_t v, uint32_t format) { return WidenPixel(v, format); }

uint32_t JBColor::PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Pack4(r, g, b, a); }

// Truncates and does not round: 0.5 becomes 127. Values beyond 1 wrap instead of saturating, since
// 1.5 gives 382 and its low byte is 126.
uint32_t JBColor::PackRGBA(float r, float g, float b, float a) {
    return Pack4(TruncByte(r * 255.0f), TruncByte(g * 255.0f), TruncByte(b * 255.0f), TruncByte(a * 255.0f));
}

// ---- channel arithmetic -----------------------------------------------------

uint32_t JBColor::AddSaturated(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        // The sum is at most 510 and is held in 32 bits, so the overflow is visible and can be
        // capped: 200 + 100 gives 255.
        uint32_t s = Ch(a, i) + Ch(b, i);
        out |= (s > 255 ? 255u : s) << (i * 8);
    }
    return out;
}

uint32_t JBColor::SubSaturated(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t x = Ch(a, i), y = Ch(b, i);
        // Compared before subtracting, because the unsigned difference would wrap to a huge value
        // when y is larger.
        out |= (x > y ? x - y : 0u) << (i * 8);
    }
    return out;
}

// Halves are dropped: 1 and 2 average to 1.
uint32_t JBColor::Average(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= ((Ch(a, i) + Ch(b, i)) / 2) << (i * 8);
    return out;
}

uint32_t JBColor::Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t out = 0;
    // All four are summed before the division. Averaging in pairs would round down twice: 0, 1, 1,
    // 2 gives 1 here but 0 by pairs.
    for (int i = 0; i < 4; ++i) out |= ((Ch(a, i) + Ch(b, i) + Ch(c, i) + Ch(d, i)) / 4) << (i * 8);
    return out;
}

// c0 and c1 are the left and right colours of the first row, c2 and c3 those of the second. x and
// y are weights in 256ths, so 255 stops just short of the far corner: between 0 and 255 it gives
// 254.
uint32_t JBColor::Bilerp(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t x, uint8_t y) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int a0 = (int)Ch(c0, i), a1 = (int)Ch(c1, i), a2 = (int)Ch(c2, i), a3 = (int)Ch(c3, i);
        // The difference can be negative, and plain division would round it towards zero. From 1
        // to 0 at x = 128 the term is -128 / 256, which floors to -1 and gives 0 instead of 1.
        int top = a0 + FloorDiv256((a1 - a0) * (int)x);
        int bottom = a2 + FloorDiv256((a3 - a2) * (int)x);
        int v = top + FloorDiv256((bottom - top) * (int)y);
        out |= ((uint32_t)v & 0xffu) << (i * 8);
    }
    return out;
}

// Uses the same corner order as Bilerp. A weight of exactly 128 selects the far corner.
uint32_t JBColor::Nearest(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint8_t x, uint8_t y) {
    if (y < 128) return x < 128 ? c0 : c1;
    return x < 128 ? c2 : c3;
}

// Alpha is scaled as well. Dividing by 255 makes v = 255 leave the colour unchanged; 128 scaled by
// 128 gives 64.
uint32_t JBColor::Scale(uint32_t color, uint8_t v) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= (Ch(color, i) * v / 255u) << (i * 8);
    return out;
}

// ---- blend ------------------------------------------------------------------

namespace {

// Returns the factor as a colour in which 255 stands for one, so Modulate can apply a separate
// weight to each channel. An unknown factor acts as zero.
uint32_t FactorColor(int32_t factor, uint32_t s, uint32_t d) {
    uint32_t sa = Ch(s, 3), da = Ch(d, 3);
    switch (factor) {
        // Weights of zero for red, green and blue and one for alpha; FACTOR_1110 is the reverse.
        case JBColorBlendFunc::FACTOR_0001: return 0xff000000u;
        case JBColorBlendFunc::FACTOR_1110: return 0x00ffffffu;
        case JBColorBlendFunc::FACTOR_ONE: return 0xffffffffu;
        case JBColorBlendFunc::FACTOR_ZERO: return 0u;
        case JBColorBlendFunc::FACTOR_DST_ALPHA: return Pack4(da, da, da, da);
        case JBColorBlendFunc::FACTOR_DST_COLOR: return d;
        case JBColorBlendFunc::FACTOR_ONE_MINUS_DST_ALPHA: return Pack4(255 - da, 255 - da, 255 - da, 255 - da);
        // Inverting all bits gives 255 minus the value in each byte, with no borrow between
        // channels.
        case JBColorBlendFunc::FACTOR_ONE_MINUS_DST_COLOR: return ~d;
        case JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_ALPHA: return Pack4(255 - sa, 255 - sa, 255 - sa, 255 - sa);
        case JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_COLOR: return ~s;
        case JBColorBlendFunc::FACTOR_SRC_ALPHA: return Pack4(sa, sa, sa, sa);
        case JBColorBlendFunc::FACTOR_SRC_COLOR: return s;
        default: return 0u;
    }
}

// Multiplies channel by channel and truncates; a factor of 255 keeps the value, and 200 with
// factor 128 gives 100.
uint32_t Modulate(uint32_t c, uint32_t f) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= (Ch(c, i) * Ch(f, i) / 255u) << (i * 8);
    return out;
}

}  // namespace

uint32_t JBColor::Blend(uint32_t s, uint32_t d, const JBColorBlendFunc& func) {
    // Without an equation the source passes through untouched and the factors are not looked at.
    if (func.mEquation == JBColorBlendFunc::EQ_NONE) return s;
    // Both factors are computed from the original colours before either is scaled. With source
    // alpha factors and alpha 128, two red values of 255 contribute 128 and 127, which add up to
    // 255.
    uint32_t fs = FactorColor(func.mSourceFactor, s, d);
    uint32_t fd = FactorColor(func.mDestFactor, s, d);
    uint32_t s2 = Modulate(s, fs);
    uint32_t d2 = Modulate(d, fd);
    switch (func.mEquation) {
        case JBColorBlendFunc::EQ_ADD: return AddSaturated(s2, d2);
        case JBColorBlendFunc::EQ_SUB: return SubSaturated(s2, d2);
        // The same saturating subtraction with the operands exchanged, so this one clamps to 0
        // where the source is larger.
        case JBColorBlendFunc::EQ_SUB_INV: return SubSaturated(d2, s2);
        default: return 0;
    }
}

// ---- row conversion ---------------------------------------------------------

void JBColor::Convert(void* dst, uint32_t dstFormat, const void* src, uint32_t srcFormat, size_t count) {
    uint32_t srcDepth = GetDepthInBits(srcFormat);
    uint32_t dstDepth = GetDepthInBits(dstFormat);
    // Leaves dst untouched for an unknown source format and keeps the kWiden index below in range.
    if (srcDepth == 0) return;

    uint32_t batch[kBatch];
    // Pixels pass through the canonical colour in batches: 5000 pixels take steps of 2048, 2048
    // and 904. A batch is read completely before it is written, so dst may equal src if the
    // destination depth is not larger; a wider one would overwrite pixels not yet read.
    for (size_t done = 0; done < count; done += kBatch) {
        size_t n = count - done < kBatch ? count - done : kBatch;
        const uint32_t* colors = batch;
        if (srcFormat == JBColorFormat::RGBA_8888) {
            // The row bytes become 32-bit colours directly, which puts red in the lowest byte on a
            // little-endian host.
            memcpy(batch, (const uint8_t*)src + done * 4, n * 4);
        } else {
            kWiden[srcFormat](src, done, n, batch);
        }
        // Nothing is written for an unknown destination format, and kNarrow is not indexed with
        // it.
        if (dstDepth == 0) continue;
        if (dstFormat == JBColorFormat::RGBA_8888) {
            memcpy((uint8_t*)dst + done * 4, colors, n * 4);
        } else {
            kNarrow[dstFormat](dst, done, n, colors);
        }
    }
}

// ---- row filters ------------------------------------------------------------

namespace {

// Runs f over every pixel of a row as a canonical colour, writing back the
// result in the row's format.
template <typename F>
void ForEachPixel(void* pixels, uint32_t format, size_t count, F f) {
    // Every pixel goes through GetValue, ConvertToRGBA, f, ConvertFromRGBA and SetValue, so
    // results are cut to the format's precision. In alpha-only formats a change to red, green or
    // blue is lost on the way back.
    uint32_t depth = JBColor::GetDepthInBits(format);
    if (depth == 0) return;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = JBColor::ConvertToRGBA(JBBitBuffer::GetValue(pixels, i, depth), format);
        JBBitBuffer::SetValue(pixels, JBColor::ConvertFromRGBA(f(c), format), i, depth);
    }
}

}  // namespace

// Multiplies colour by alpha in place, working on the packed values directly. Alpha itself is
// kept, and formats not listed are left as they are.
void JBColor::PremultiplyAlpha(void* pixels, uint32_t format, size_t count) {
    uint8_t* p = (uint8_t*)pixels;
    switch (format) {
        case JBColorFormat::LA_8:
            for (size_t i = 0; i < count; ++i) {
                uint32_t l = p[i * 2], a = p[i * 2 + 1];
                // Luminance 200 with alpha 128 becomes 200 * 128 / 256 = 100.
                p[i * 2] = (uint8_t)(l * a / 256);
            }
            break;
        case JBColorFormat::RGBA_5551:
            for (size_t i = 0; i < count; ++i) {
                uint32_t v = JBBitBuffer::GetValue(p, i, 16);
                // With a single alpha bit the product is either the pixel itself or zero, so only
                // transparent pixels need a write.
                if (!(v & 0x8000u)) JBBitBuffer::SetValue(p, 0, i, 16);
            }
            break;
        case JBColorFormat::RGBA_4444:
            for (size_t i = 0; i < count; ++i) {
                uint32_t v = JBBitBuffer::GetValue(p, i, 16);
                uint32_t a = v & 15u;
                // Works on the 4-bit values without widening: red 12 with alpha 8 becomes 12 * 8 /
                // 16 = 6.
                uint32_t r = ((v >> 12) & 15u) * a / 16, g = ((v >> 8) & 15u) * a / 16, b = ((v >> 4) & 15u) * a / 16;
                JBBitBuffer::SetValue(p, (r << 12) | (g << 8) | (b << 4) | a, i, 16);
            }
            break;
        case JBColorFormat::RGBA_8888:
            // Plain byte loop: the compiler vectorises it and the result is the
            // per-pixel rule exactly.
            for (size_t i = 0; i < count; ++i) {
                uint8_t* q = p + i * 4;
                // Adding 1 lets the division by 256 keep opaque pixels exact: 255 * 256 / 256 =
                // 255. Alpha 0 still gives 0, because a channel times 1 is below 256.
                uint32_t a1 = (uint32_t)q[3] + 1;
                q[0] = (uint8_t)(q[0] * a1 / 256);
                q[1] = (uint8_t)(q[1] * a1 / 256);
                q[2] = (uint8_t)(q[2] * a1 / 256);
            }
            break;
        default: break;
    }
}

void JBColor::Desaturate(void* pixels, uint32_t format, size_t count, float rw, float gw, float bw, float amount) {
    // Returning early also spares the row a pass through format conversion.
    if (amount == 0.0f) return;
    ForEachPixel(pixels, format, count, [=](uint32_t c) {
        float r = Ch(c, 0) / 255.0f, g = Ch(c, 1) / 255.0f, b = Ch(c, 2) / 255.0f;
        // The weights come from the caller and are not normalised. If they add up to more than 1,
        // grey can exceed 1 and the result wraps in TruncByte.
        float grey = r * rw + g * gw + b * bw;
        uint32_t out[3];
        float ch[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            // Mixes each channel with the grey value; an amount of 1 or more is treated as fully
            // grey, so it cannot overshoot.
            float v = amount < 1.0f ? 255.0f * (ch[i] * (1.0f - amount) + grey * amount) : 255.0f * grey;
            out[i] = TruncByte(v);
        }
        return Pack4(out[0], out[1], out[2], Ch(c, 3));
    });
}

void JBColor::GammaCorrection(void* pixels, uint32_t format, size_t count, float gamma) {
    if (gamma == 1.0f) return;
    // The exponent is the inverse, so a gamma above 1 brightens: with gamma 2 a channel of 64
    // becomes 255 * sqrt(64 / 255), truncated to 127. Alpha is not corrected.
    float inv = 1.0f / gamma;
    ForEachPixel(pixels, format, count, [=](uint32_t c) {
        uint32_t out[3];
        for (int i = 0; i < 3; ++i) out[i] = TruncByte(255.0f * powf(Ch(c, i) / 255.0f, inv));
        return Pack4(out[0], out[1], out[2], Ch(c, 3));
    });
}

void JBColor::ApplyColorMatrix(void* pixels, uint32_t format, size_t count, const JBMatrix4x4& m, float amount) {
    if (amount == 0.0f) return;
    ForEachPixel(pixels, format, count, [&](uint32_t c) {
        float v[4], orig[4];
        // orig keeps the untransformed channels, since the matrix works on v in place and the mix
        // below needs both.
        for (int i = 0; i < 4; ++i) orig[i] = v[i] = Ch(c, i) / 255.0f;
        m.Transform(v);
        uint32_t out[4];
        for (int i = 0; i < 4; ++i) {
            // Alpha takes part in the mix like the colour channels, unlike in the two filters
            // above, so the matrix can change it.
            float x = amount < 1.0f ? 255.0f * (orig[i] * (1.0f - amount) + v[i] * amount) : 255.0f * v[i];
            // Results are not clamped: a channel of 1.5 turns into 382 and is stored as 126.
            out[i] = TruncByte(x);
        }
        return Pack4(out[0], out[1], out[2], out[3]);
    });
}

// Works on the raw bytes of the row, so only formats with whole-byte channels are accepted; others
// return unchanged.
void JBColor::SimpleThreshold(void* pixels, uint32_t format, size_t count, uint32_t threshold) {
    size_t bytesPerPixel;
    switch (format) {
        case JBColorFormat::LA_8: bytesPerPixel = 2; break;
        case JBColorFormat::RGB_888: bytesPerPixel = 3; break;
        case JBColorFormat::RGBA_8888: bytesPerPixel = 4; break;
        default: return;
    }
    uint8_t* p = (uint8_t*)pixels;
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < bytesPerPixel; ++k) {
            uint8_t& byte = p[i * bytesPerPixel + k];
            // The test is strict, so a byte equal to its threshold becomes 0. Byte k of the pixel
            // is paired with byte k of threshold, which for LA_8 means the lowest two bytes.
            byte = byte > Ch(threshold, (int)k) ? 255 : 0;
        }
}
