// Reading whole numbers from script arguments for the animation faces: a
// 1-based index becomes a 0-based one, and a number no integer can hold
// never reaches an undefined conversion.
#pragma once

#include <cstdint>

#include "jb-math/JBQuaternion.h"

namespace rudo_anim_lua {

// Integral part of a number; values beyond +/-2^53 (and NaN) read as `outside`.
inline int64_t WholeNumber(double v, int64_t outside) {
    if (!(v > -9007199254740992.0 && v < 9007199254740992.0)) return outside;
    return static_cast<int64_t>(v);
}

// A 1-based script index as a 0-based one; 0 and below wrap to huge values,
// which every range check refuses (and reports as the index given).
inline uint64_t ZeroBased(double index) { return static_cast<uint64_t>(WholeNumber(index, 0) - 1); }

// Below 2^32 as it is; anything else as a value no key count reaches.
inline uint32_t Index32(uint64_t index) { return index < 0xFFFFFFFFull ? uint32_t(index) : 0xFFFFFFFFu; }

// Counts: negative numbers and NaN read as 0, huge ones as the largest u32.
inline uint32_t Count(double v) {
    if (!(v > 0.0)) return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The identity rotation, a quaternion argument's default.
inline JBQuaternion IdentityQuaternion() {
    JBQuaternion q;
    q.Ident();
    return q;
}

// Modes and attribute ids: any integer, stored as an unsigned 32-bit value.
inline uint32_t Bits32(double v) { return static_cast<uint32_t>(WholeNumber(v, 0)); }

}  // namespace rudo_anim_lua
