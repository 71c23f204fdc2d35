#include "jb-crypto/JBWhirlpool.h"

#include <cstring>

namespace {

constexpr int kRounds = 10;

// The tables of one round: C[k][x] is the S-box output of byte x multiplied by
// row k of the circulant diffusion matrix cir(1, 1, 4, 1, 8, 5, 2, 9), packed
// as one 64-bit row; rc[r] is the round constant of round r.
struct Tables {
    uint64_t C[8][256];
    uint64_t rc[kRounds + 1];
    Tables();
};

// Multiplication in GF(2^8) with the reduction polynomial x^8+x^4+x^3+x^2+1.
uint8_t Mul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
        b >>= 1;
    }
    return r;
}

Tables::Tables() {
    // The S-box is built from the 4-bit mini-boxes E, E^-1 and R.
    static const uint8_t E[16] = {0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3, 0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0};
    static const uint8_t R[16] = {0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF, 0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};
    uint8_t Einv[16];
    for (int i = 0; i < 16; ++i) Einv[E[i]] = static_cast<uint8_t>(i);

    uint8_t S[256];
    for (int u = 0; u < 256; ++u) {
        uint8_t hi = E[u >> 4];
        uint8_t lo = Einv[u & 15];
        uint8_t r = R[hi ^ lo];
        S[u] = static_cast<uint8_t>(E[hi ^ r] << 4 | Einv[lo ^ r]);
    }

    static const uint8_t row[8] = {1, 1, 4, 1, 8, 5, 2, 9};
    for (int x = 0; x < 256; ++x) {
        uint64_t v = 0;
        for (int j = 0; j < 8; ++j) v = v << 8 | Mul(S[x], row[j]);
        for (int k = 0; k < 8; ++k) C[k][x] = k == 0 ? v : (v >> (8 * k)) | (v << (64 - 8 * k));
    }

    rc[0] = 0;
    for (int r = 1; r <= kRounds; ++r) {
        uint64_t v = 0;
        for (int j = 0; j < 8; ++j) v = v << 8 | S[8 * (r - 1) + j];
        rc[r] = v;
    }
}

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// One application of the compression function to the pending 64-byte block.
void ProcessBuffer(JBWhirlpoolState* s) {
    const Tables& t = GetTables();
    uint64_t block[8], K[8], state[8], L[8];
    for (int i = 0; i < 8; ++i) {
        uint64_t v = 0;
        for (int j = 0; j < 8; ++j) v = v << 8 | s->buffer[8 * i + j];
        block[i] = v;
        K[i] = s->hash[i];
        state[i] = block[i] ^ K[i];
    }
    for (int r = 1; r <= kRounds; ++r) {
        // The key schedule: K = rho[rc[r]](K).
        for (int i = 0; i < 8; ++i) {
            uint64_t v = 0;
            for (int k = 0; k < 8; ++k) v ^= t.C[k][(K[(i - k) & 7] >> (56 - 8 * k)) & 0xFF];
            L[i] = v;
        }
        L[0] ^= t.rc[r];
        std::memcpy(K, L, sizeof K);
        // The round itself: state = rho[K](state).
        for (int i = 0; i < 8; ++i) {
            uint64_t v = K[i];
            for (int k = 0; k < 8; ++k) v ^= t.C[k][(state[(i - k) & 7] >> (56 - 8 * k)) & 0xFF];
            L[i] = v;
        }
        std::memcpy(state, L, sizeof state);
    }
    for (int i = 0; i < 8; ++i) s->hash[i] ^= state[i] ^ block[i];
}

// Adds a bit count to the 256-bit big-endian counter.
void AddBits(JBWhirlpoolState* s, uint64_t bitsHigh, uint64_t bitsLow) {
    uint32_t carry = 0;
    for (int i = 31; i >= 0; --i) {
        int k = 31 - i;  // byte k of the 128-bit addend (little end first)
        uint32_t add = k < 8    ? uint32_t(bitsLow >> (8 * k)) & 0xFF
                       : k < 16 ? uint32_t(bitsHigh >> (8 * (k - 8))) & 0xFF
                                : 0;
        carry += s->bitLength[i] + add;
        s->bitLength[i] = static_cast<uint8_t>(carry);
        carry >>= 8;
    }
}

}  // namespace

void JBWhirlpoolInit(JBWhirlpoolState* state) { std::memset(state, 0, sizeof *state); }

void JBWhirlpoolAdd(JBWhirlpoolState* s, const void* bytes, size_t size) {
    if (size == 0) return;
    // size * 8 as a 128-bit value: no limit on what one call may add.
    AddBits(s, uint64_t(size) >> 61, uint64_t(size) << 3);

    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        size_t room = kJBWhirlpoolBlockSize - static_cast<size_t>(s->bufferPos);
        size_t take = size < room ? size : room;
        std::memcpy(s->buffer + s->bufferPos, p, take);
        s->bufferPos += static_cast<int32_t>(take);
        p += take;
        size -= take;
        if (s->bufferPos == static_cast<int32_t>(kJBWhirlpoolBlockSize)) {
            ProcessBuffer(s);
            s->bufferPos = 0;
        }
    }
    s->bufferBits = s->bufferPos * 8;
}

void JBWhirlpoolFinalize(JBWhirlpoolState* s, uint8_t digest[kJBWhirlpoolDigestSize]) {
    // Append the bit 1, zeros up to the last 32 bytes of a block, then the
    // 256-bit length.
    s->buffer[s->bufferPos++] = 0x80;
    if (s->bufferPos > 32) {
        std::memset(s->buffer + s->bufferPos, 0, kJBWhirlpoolBlockSize - s->bufferPos);
        ProcessBuffer(s);
        s->bufferPos = 0;
    }
    std::memset(s->buffer + s->bufferPos, 0, 32 - s->bufferPos);
    std::memcpy(s->buffer + 32, s->bitLength, 32);
    ProcessBuffer(s);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) digest[8 * i + j] = static_cast<uint8_t>(s->hash[i] >> (56 - 8 * j));
    s->bufferPos = 0;
    s->bufferBits = 0;
}
