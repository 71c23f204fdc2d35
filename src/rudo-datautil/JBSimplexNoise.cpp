// The noise value at a point is the sum, over the lattice vertices near it,
// of (2 - squared distance)^4 times the dot product of the vertex's gradient
// with the offset from the vertex, divided by the dimension's normalisation.
// The lattice is the integer grid of the stretched space; a vertex v sits at
// v + squish * sum(v) in the input space.
//
// Instead of deciding the simplex region and its extra vertices case by
// case, each dimension keeps the short list of vertex offsets (from the
// point's stretched cell) that can lie within reach of some point of the
// cell, worked out once; each contributes when it is within reach of this
// point. The vertices that contribute, and so the values, are the same.
#include "rudo-datautil/JBSimplexNoise.h"

#include <vector>

#include "jb-core/jb_alloc.h"

namespace {

constexpr double kStretch2 = -0.211324865405187, kSquish2 = 0.366025403784439, kNorm2 = 47;
constexpr double kStretch3 = -1.0 / 6, kSquish3 = 1.0 / 3, kNorm3 = 103;
constexpr double kStretch4 = -0.138196601125011, kSquish4 = 0.309016994374947, kNorm4 = 30;

const signed char kGradients2[] = {5, 2, 2, 5, -5, 2, -2, 5, 5, -2, 2, -5, -5, -2, -2, -5};

// clang-format off
const signed char kGradients3[] = {
    -11, 4,  4,   -4, 11,  4,   -4, 4,  11,   11, 4,  4,   4, 11,  4,   4, 4,  11,
    -11, -4, 4,   -4, -11, 4,   -4, -4, 11,   11, -4, 4,   4, -11, 4,   4, -4, 11,
    -11, 4,  -4,  -4, 11,  -4,  -4, 4,  -11,  11, 4,  -4,  4, 11,  -4,  4, 4,  -11,
    -11, -4, -4,  -4, -11, -4,  -4, -4, -11,  11, -4, -4,  4, -11, -4,  4, -4, -11,
};

const signed char kGradients4[] = {
    3,  1,  1,  1,   1,  3,  1,  1,   1,  1,  3,  1,   1,  1,  1,  3,
    -3, 1,  1,  1,   -1, 3,  1,  1,   -1, 1,  3,  1,   -1, 1,  1,  3,
    3,  -1, 1,  1,   1,  -3, 1,  1,   1,  -1, 3,  1,   1,  -1, 1,  3,
    -3, -1, 1,  1,   -1, -3, 1,  1,   -1, -1, 3,  1,   -1, -1, 1,  3,
    3,  1,  -1, 1,   1,  3,  -1, 1,   1,  1,  -3, 1,   1,  1,  -1, 3,
    -3, 1,  -1, 1,   -1, 3,  -1, 1,   -1, 1,  -3, 1,   -1, 1,  -1, 3,
    3,  -1, -1, 1,   1,  -3, -1, 1,   1,  -1, -3, 1,   1,  -1, -1, 3,
    -3, -1, -1, 1,   -1, -3, -1, 1,   -1, -1, -3, 1,   -1, -1, -1, 3,
    3,  1,  1,  -1,  1,  3,  1,  -1,  1,  1,  3,  -1,  1,  1,  1,  -3,
    -3, 1,  1,  -1,  -1, 3,  1,  -1,  -1, 1,  3,  -1,  -1, 1,  1,  -3,
    3,  -1, 1,  -1,  1,  -3, 1,  -1,  1,  -1, 3,  -1,  1,  -1, 1,  -3,
    -3, -1, 1,  -1,  -1, -3, 1,  -1,  -1, -1, 3,  -1,  -1, -1, 1,  -3,
    3,  1,  -1, -1,  1,  3,  -1, -1,  1,  1,  -3, -1,  1,  1,  -1, -3,
    -3, 1,  -1, -1,  -1, 3,  -1, -1,  -1, 1,  -3, -1,  -1, 1,  -1, -3,
    3,  -1, -1, -1,  1,  -3, -1, -1,  1,  -1, -3, -1,  1,  -1, -1, -3,
    -3, -1, -1, -1,  -1, -3, -1, -1,  -1, -1, -3, -1,  -1, -1, -1, -3,
};
// clang-format on

// The integer part, one less below it: a floor toward minus infinity.
inline int NoiseFloor(double x) {
    const int xi = static_cast<int>(x);
    return x < xi ? xi - 1 : xi;
}

// Offsets (each coordinate -1 .. 2) from a stretched cell whose vertex can
// come within reach (squared distance below 2) of some point of the cell:
// 8 in two dimensions, 26 in three, 72 in four.
// In stretched coordinates the squared distance of the offset w = t - o
// (t inside the unit cell) is |w|^2 + (sum w)^2 for each dimension's
// constants; its least value over the cell is found by coordinate descent.
struct NoiseOffset {
    int o[4];
    double squish;  // squish * sum(o)
};

std::vector<NoiseOffset> NoiseReachable(int dims, double squish) {
    std::vector<NoiseOffset> out;
    int total = 1;
    for (int i = 0; i < dims; ++i) total *= 4;
    for (int code = 0; code < total; ++code) {
        NoiseOffset off{{0, 0, 0, 0}, 0};
        int c = code, sum = 0;
        for (int i = 0; i < dims; ++i, c /= 4) {
            off.o[i] = c % 4 - 1;
            sum += off.o[i];
        }
        double t[4] = {0.5, 0.5, 0.5, 0.5};
        for (int round = 0; round < 400; ++round) {
            for (int i = 0; i < dims; ++i) {
                double others = 0;
                for (int j = 0; j < dims; ++j)
                    if (j != i) others += t[j] - off.o[j];
                double ti = off.o[i] - others / 2;
                t[i] = ti < 0 ? 0 : ti > 1 ? 1 : ti;
            }
        }
        double sq = 0, s = 0;
        for (int i = 0; i < dims; ++i) {
            const double w = t[i] - off.o[i];
            sq += w * w;
            s += w;
        }
        // The least distances are 0, 1.25, 4/3, 1.5 or exactly 2; a vertex
        // at 2 only touches the cell's boundary and never contributes.
        if (sq + s * s < 2 - 1e-6) {
            off.squish = squish * sum;
            out.push_back(off);
        }
    }
    return out;
}

const std::vector<NoiseOffset>& NoiseOffsets(int dims) {
    static const std::vector<NoiseOffset> two = NoiseReachable(2, kSquish2);
    static const std::vector<NoiseOffset> three = NoiseReachable(3, kSquish3);
    static const std::vector<NoiseOffset> four = NoiseReachable(4, kSquish4);
    return dims == 2 ? two : dims == 3 ? three : four;
}

inline double NoiseKernel(double attn) {
    attn *= attn;
    return attn * attn;
}

}  // namespace

int JBSimplexNoise::Create(uint64_t seed, JBSimplexNoise** out) {
    *out = nullptr;
    JBSimplexNoise* ctx = static_cast<JBSimplexNoise*>(jb_malloc(sizeof(JBSimplexNoise)));
    if (!ctx) return -12;
    ctx->perm = static_cast<int16_t*>(jb_malloc(256 * sizeof(int16_t)));
    ctx->permGradIndex3D = static_cast<int16_t*>(jb_malloc(256 * sizeof(int16_t)));
    if (!ctx->perm || !ctx->permGradIndex3D) {
        Destroy(ctx);
        return -12;
    }
    int16_t source[256];
    for (int i = 0; i < 256; ++i) source[i] = static_cast<int16_t>(i);
    const uint64_t mul = 6364136223846793005ull, add = 1442695040888963407ull;
    for (int k = 0; k < 3; ++k) seed = seed * mul + add;
    for (int i = 255; i >= 0; --i) {
        seed = seed * mul + add;
        int64_t r = static_cast<int64_t>(seed + 31) % (i + 1);
        if (r < 0) r += i + 1;
        ctx->perm[i] = source[r];
        ctx->permGradIndex3D[i] = static_cast<int16_t>((ctx->perm[i] % 24) * 3);
        source[r] = source[i];
    }
    *out = ctx;
    return 0;
}

void JBSimplexNoise::Destroy(JBSimplexNoise* context) {
    if (!context) return;
    jb_free(context->perm);
    jb_free(context->permGradIndex3D);
    jb_free(context);
}

double JBSimplexNoise::Noise2(double x, double y) const {
    const double stretch = (x + y) * kStretch2;
    const double xs = x + stretch, ys = y + stretch;
    const int xsb = NoiseFloor(xs), ysb = NoiseFloor(ys);
    const double squish = (xsb + ysb) * kSquish2;
    const double dx0 = x - (xsb + squish), dy0 = y - (ysb + squish);
    double value = 0;
    for (const NoiseOffset& o : NoiseOffsets(2)) {
        const double dx = dx0 - o.o[0] - o.squish, dy = dy0 - o.o[1] - o.squish;
        const double attn = 2 - dx * dx - dy * dy;
        if (attn <= 0) continue;
        const int index = perm[(perm[(xsb + o.o[0]) & 0xFF] + ysb + o.o[1]) & 0xFF] & 0x0E;
        value += NoiseKernel(attn) * (kGradients2[index] * dx + kGradients2[index + 1] * dy);
    }
    return value / kNorm2;
}

double JBSimplexNoise::Noise3(double x, double y, double z) const {
    const double stretch = (x + y + z) * kStretch3;
    const double xs = x + stretch, ys = y + stretch, zs = z + stretch;
    const int xsb = NoiseFloor(xs), ysb = NoiseFloor(ys), zsb = NoiseFloor(zs);
    const double squish = (xsb + ysb + zsb) * kSquish3;
    const double dx0 = x - (xsb + squish), dy0 = y - (ysb + squish), dz0 = z - (zsb + squish);
    double value = 0;
    for (const NoiseOffset& o : NoiseOffsets(3)) {
        const double dx = dx0 - o.o[0] - o.squish, dy = dy0 - o.o[1] - o.squish, dz = dz0 - o.o[2] - o.squish;
        const double attn = 2 - dx * dx - dy * dy - dz * dz;
        if (attn <= 0) continue;
        const int index =
            permGradIndex3D[(perm[(perm[(xsb + o.o[0]) & 0xFF] + ysb + o.o[1]) & 0xFF] + zsb + o.o[2]) & 0xFF];
        value +=
            NoiseKernel(attn) * (kGradients3[index] * dx + kGradients3[index + 1] * dy + kGradients3[index + 2] * dz);
    }
    return value / kNorm3;
}

double JBSimplexNoise::Noise4(double x, double y, double z, double w) const {
    const double stretch = (x + y + z + w) * kStretch4;
    const double xs = x + stretch, ys = y + stretch, zs = z + stretch, ws = w + stretch;
    const int xsb = NoiseFloor(xs), ysb = NoiseFloor(ys), zsb = NoiseFloor(zs), wsb = NoiseFloor(ws);
    const double squish = (xsb + ysb + zsb + wsb) * kSquish4;
    const double dx0 = x - (xsb + squish), dy0 = y - (ysb + squish), dz0 = z - (zsb + squish), dw0 = w - (wsb + squish);
    double value = 0;
    for (const NoiseOffset& o : NoiseOffsets(4)) {
        const double dx = dx0 - o.o[0] - o.squish, dy = dy0 - o.o[1] - o.squish, dz = dz0 - o.o[2] - o.squish,
                     dw = dw0 - o.o[3] - o.squish;
        const double attn = 2 - dx * dx - dy * dy - dz * dz - dw * dw;
        if (attn <= 0) continue;
        const int index =
            perm[(perm[(perm[(perm[(xsb + o.o[0]) & 0xFF] + ysb + o.o[1]) & 0xFF] + zsb + o.o[2]) & 0xFF] + wsb +
                  o.o[3]) &
                 0xFF] &
            0xFC;
        value += NoiseKernel(attn) * (kGradients4[index] * dx + kGradients4[index + 1] * dy +
                                      kGradients4[index + 2] * dz + kGradients4[index + 3] * dw);
    }
    return value / kNorm4;
}
