// Argument readers shared by the deck faces: counts and 1-based indices
// checked against their arrays.
#pragma once

#include <cstdint>

#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// The next argument as a count: below 1 (or no number) is 0, at most 2^32 - 1.
inline uint64_t RUDODeckCountArg(RUDOLuaCall& call) {
    const double n = call.Next(0.0);
    return n >= 1.0 ? static_cast<uint64_t>(n < 4294967295.0 ? n : 4294967295.0) : 0u;
}

// The 0-based index of the next argument (default 1) when it lies in an
// array of `size`; else logged ("Nothing reserved" or the range) and false.
inline bool RUDODeckIndexArg(RUDOLuaCall& call, uint64_t size, uint64_t& index) {
    const double n = call.Next(1.0);
    // Below 1 becomes an index past any array, which the check reports.
    index = n >= 1.0 && n < 1.8e19 ? static_cast<uint64_t>(n) - 1u : UINT64_MAX;
    return RUDOLogReporter::CheckIndex(index, size, &call);
}
