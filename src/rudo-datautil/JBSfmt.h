// JBSfmt: the SIMD-oriented Fast Mersenne Twister of period 2^19937 - 1,
// written portably (no vector instructions): 624 32-bit words regenerated a
// block at a time, handed out one by one.
#pragma once

#include <cstdint>

struct JBSfmtState {
    static constexpr uint32_t kWords = 624;
    uint32_t words[kWords];
    uint32_t index;  // the next word to hand out; kWords or more: regenerate first
};

namespace JBSfmt {

// The 32-bit seed initialisation (with the period certification).
void InitGenRand(JBSfmtState& state, uint32_t seed);
// Regenerates all 624 words.
void GenRandAll(JBSfmtState& state);
// The next 32-bit word.
inline uint32_t GenRand32(JBSfmtState& state) {
    if (state.index >= JBSfmtState::kWords) {
        GenRandAll(state);
        state.index = 0;
    }
    return state.words[state.index++];
}
// One draw mapped to the closed range between lo and hi.
inline double Range(uint32_t word, double lo, double hi) {
    // 1 / 4294967295 rounded to double: a draw of all ones maps to hi.
    constexpr double k = 2.3283064370807974e-10;
    return (hi - lo) * (word * k) + lo;
}

}  // namespace JBSfmt
