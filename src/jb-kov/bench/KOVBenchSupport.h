// What the packed-archive benches share: the text-like content their trees
// and entries are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovbench {

// n bytes of game-like words with some noise, different for each seed and
// the same on every run.
inline std::vector<uint8_t> MakeContent(size_t n, uint32_t seed = 0) {
    static const char* words[] = {"tile ", "sprite ", "deck ", "layer ", "prop ", "\n", "0123 ", "physics "};
    std::vector<uint8_t> out;
    out.reserve(n);
    uint32_t x = 2463534242u ^ (seed * 2654435761u);
    while (out.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((x & 7) == 0) out.push_back(uint8_t(x >> 8));
        else
            for (const char* w = words[(x >> 4) & 7]; *w && out.size() < n; ++w) out.push_back(uint8_t(*w));
    }
    return out;
}

}  // namespace kovbench
