/*
 * Fills a state of 624 words from one 32-bit seed, then renews the whole array in place whenever
 * its words are used up. InitGenRand must run first. GenRandAll mixes each 128-bit block from its
 * old value, a block at a fixed distance and the two blocks made just before it; it leaves the
 * index to the caller.
 */
#include "rudo-datautil/JBSfmt.h"

namespace {

// SFMT-19937 parameters.
constexpr int kN = 156;  // 128-bit blocks
constexpr int kPos1 = 122;
constexpr int kSl1 = 18;
constexpr int kSl2 = 1;  // bytes
constexpr int kSr1 = 11;
constexpr int kSr2 = 1;  // bytes
constexpr uint32_t kMask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32_t kParity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

struct SfmtW128 {
    uint32_t u[4];
};

// The second term carries the low half's top bytes into the high half. bytes must be 1 to 7: 0 or
// 8 would shift a 64-bit value by 64, which C++ leaves undefined.
inline SfmtW128 SfmtShiftLeft(const uint32_t* in, int bytes) {
    const uint64_t th = (uint64_t(in[3]) << 32) | in[2];
    const uint64_t tl = (uint64_t(in[1]) << 32) | in[0];
    uint64_t oh = th << (bytes * 8);
    const uint64_t ol = tl << (bytes * 8);
    oh |= tl >> (64 - bytes * 8);
    return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

inline SfmtW128 SfmtShiftRight(const uint32_t* in, int bytes) {
    const uint64_t th = (uint64_t(in[3]) << 32) | in[2];
    const uint64_t tl = (uint64_t(in[1]) << 32) | in[0];
    const uint64_t oh = th >> (bytes * 8);
    uint64_t ol = tl >> (bytes * 8);
    ol |= th << (64 - bytes * 8);
    return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

// Both 128-bit shifts are taken before r is written, so r may be the same block as a.
inline void SfmtRecursion(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d) {
    const SfmtW128 x = SfmtShiftLeft(a, kSl2);
    const SfmtW128 y = SfmtShiftRight(c, kSr2);
    for (int k = 0; k < 4; ++k) r[k] = a[k] ^ x.u[k] ^ ((b[k] >> kSr1) & kMask[k]) ^ y.u[k] ^ (d[k] << kSl1);
}

void SfmtCertifyPeriod(uint32_t* w) {
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= w[i] & kParity[i];
    for (int i = 16; i > 0; i >>= 1) inner ^= inner >> i;
    if (inner & 1) return;
    for (int i = 0; i < 4; ++i) {
        uint32_t bit = 1;
        for (int j = 0; j < 32; ++j, bit <<= 1) {
            if (bit & kParity[i]) {
                // The parity was even, so flipping one covered bit makes it odd; with these
                // constants that is bit 0 of w[0].
                w[i] ^= bit;
                return;
            }
        }
    }
}

}  // namespace

void JBSfmt::InitGenRand(JBSfmtState& state, uint32_t seed) {
    uint32_t* w = state.words;
    w[0] = seed;
    for (uint32_t i = 1; i < JBSfmtState::kWords; ++i) w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + i;
    state.index = JBSfmtState::kWords;
    SfmtCertifyPeriod(w);
}

void JBSfmt::GenRandAll(JBSfmtState& state) {
    uint32_t* w = state.words;
    const uint32_t* r1 = w + 4 * (kN - 2);
    const uint32_t* r2 = w + 4 * (kN - 1);
    int i = 0;
    for (; i < kN - kPos1; ++i) {
        SfmtRecursion(w + 4 * i, w + 4 * i, w + 4 * (i + kPos1), r1, r2);
        r1 = r2;
        r2 = w + 4 * i;
    }
    // From i = 34 the partner wraps round: 34 + 122 - 156 = 0, a block already renewed in this
    // pass.
    for (; i < kN; ++i) {
        SfmtRecursion(w + 4 * i, w + 4 * i, w + 4 * (i + kPos1 - kN), r1, r2);
        r1 = r2;
        r2 = w + 4 * i;
    }
}
