// Script numbers as the scene classes store them: truncated toward zero to
// 64 bits, then cut to 32 (so -1 becomes 0xFFFFFFFF). A number that has no
// such value (NaN, infinities, beyond 2^63) becomes 0.
#pragma once

#include <cmath>
#include <cstdint>

inline uint32_t RUDOSceneToU32(double d) {
    if (!(std::fabs(d) < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(d));
}

inline int32_t RUDOSceneToI32(double d) { return static_cast<int32_t>(RUDOSceneToU32(d)); }
