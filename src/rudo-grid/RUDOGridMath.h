// Float-to-cell conversions that never reach an undefined integer
// conversion: points far outside any grid give cells far outside it.
#pragma once

#include <cmath>
#include <cstdint>

namespace rudo_grid {

// Cells are kept well inside the 32-bit range so that the few steps added
// after a conversion cannot overflow.
constexpr int32_t kFarCell = 0x3FFFFFFF;

inline int32_t FloorToInt(float v) {
    const float f = std::floor(v);
    if (!(f > -float(kFarCell))) return f != f ? 0 : -kFarCell;
    if (f > float(kFarCell)) return kFarCell;
    return static_cast<int32_t>(f);
}

inline int32_t SaturatedAdd(int32_t a, int32_t b) {
    const int64_t s = int64_t(a) + int64_t(b);
    return s > kFarCell ? kFarCell : s < -kFarCell ? -kFarCell : int32_t(s);
}

}  // namespace rudo_grid
