// The Whirlpool digest core (the final 2003 version of the algorithm, as in
// ISO/IEC 10118-3): 512-bit digest over a 512-bit block cipher W in the
// Miyaguchi-Preneel construction.
//
// The state keeps the 256-bit count of bits hashed (big-endian), the pending
// block with its bit and byte positions, and the eight 64-bit chaining words.
// Bytes are added whole; the digest is the chaining words written big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

struct JBWhirlpoolState {
    uint8_t bitLength[32];
    uint8_t buffer[64];
    int32_t bufferBits;
    int32_t bufferPos;
    uint64_t hash[8];
};
static_assert(sizeof(JBWhirlpoolState) == 168, "the state is 168 bytes");

constexpr size_t kJBWhirlpoolDigestSize = 64;
constexpr size_t kJBWhirlpoolBlockSize = 64;

// Starts a new digest (everything cleared).
void JBWhirlpoolInit(JBWhirlpoolState* state);
// Adds size bytes; any size, the bit count is kept in full 256-bit width.
void JBWhirlpoolAdd(JBWhirlpoolState* state, const void* bytes, size_t size);
// Pads, processes the last block and writes the 64-byte digest.
void JBWhirlpoolFinalize(JBWhirlpoolState* state, uint8_t digest[kJBWhirlpoolDigestSize]);
