// Helpers shared by the stream tests: deterministic bytes, whole-stream reads
// and the random-access check against one forward reference read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "jb-stream/JBStream.h"

namespace streamtest {

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

// Compressible but not trivial: words from a small vocabulary.
inline std::vector<uint8_t> TextLikeBytes(size_t n, uint32_t seed) {
    static const char* kWords[] = {"stream ", "chunk ", "page ", "inflate ", "ring ", "zero\n", "base64 ", "x"};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    v.reserve(n);
    while (v.size() < n) {
        const char* w = kWords[rng() % 8];
        for (const char* p = w; *p && v.size() < n; ++p) v.push_back(uint8_t(*p));
        if (rng() % 5 == 0 && v.size() < n) v.push_back(uint8_t(rng()));
    }
    return v;
}

inline std::string ToString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Reads until a short read; `piece` is the size of each read call.
inline std::vector<uint8_t> ReadAll(JBStream& s, size_t piece = 4096) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(piece);
    for (;;) {
        JBStreamResult r = s.ReadBytes(buf.data(), buf.size());
        out.insert(out.end(), buf.begin(), buf.begin() + r.size);
        if (r.size < buf.size()) break;
    }
    return out;
}

// Random positions (many behind the previous one) and lengths chosen to
// straddle `boundary`-sized chunks or pages; every read is compared with the
// reference bytes.
inline void CheckRandomAccess(JBStream& s, const std::vector<uint8_t>& reference, uint64_t boundary, uint32_t seed,
                              int rounds = 200) {
    std::mt19937 rng(seed);
    const uint64_t n = reference.size();
    std::vector<uint8_t> buf;
    for (int i = 0; i < rounds; ++i) {
        uint64_t pos;
        switch (rng() % 3) {
            case 0: pos = n ? rng() % (n + 1) : 0; break;
            case 1: {  // just before a boundary
                const uint64_t k = boundary ? (n / boundary + 1) : 1;
                const uint64_t b = (rng() % k) * boundary;
                pos = b >= 3 ? b - 1 - rng() % 3 : 0;
                break;
            }
            default: pos = n >= 1 ? n - 1 - rng() % (n < 8 ? n : 8) : 0; break;
        }
        if (pos > n) pos = n;
        uint64_t len;
        switch (rng() % 8) {
            case 0:
            case 1: len = 2 * boundary + rng() % 7; break;
            case 2: len = 6 * boundary + rng() % (boundary + 1); break;  // long runs
            default: len = 1 + rng() % 9; break;
        }
        ASSERT_EQ(0u, s.SetCursor(pos)) << "round " << i << " pos " << pos;
        buf.assign(len, 0xEE);
        JBStreamResult r = s.ReadBytes(buf.data(), len);
        const uint64_t expect = pos < n ? (len < n - pos ? len : n - pos) : 0;
        ASSERT_EQ(expect, r.size) << "round " << i << " pos " << pos << " len " << len;
        for (uint64_t j = 0; j < r.size; ++j)
            ASSERT_EQ(reference[pos + j], buf[j]) << "round " << i << " byte " << pos + j;
        ASSERT_EQ(pos + r.size, s.GetCursor());
    }
}

}  // namespace streamtest
