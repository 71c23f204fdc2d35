// Argument readers shared by the deck faces: counts and 1-based indices
// checked against their arrays.
#pragma once

#include <cstdint>

#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// Entries one reserve of a deck may make: more than a deck could draw,
// within memory a game can spare (each entry is at most some tens of bytes).
constexpr uint32_t kRUDODeckMaxCount = 1u << 22;

// The next argument as a count (none: 0); false (reported) for a negative,
// fractional or larger one.
inline bool RUDODeckCountArg(RUDOLuaCall& call, uint32_t& count) {
    return call.NextCount(count, kRUDODeckMaxCount, "count");
}

// The 0-based index of the next argument (default 1) when it lies in an
// array of `size`; else logged ("Nothing reserved" or the range) and false.
inline bool RUDODeckIndexArg(RUDOLuaCall& call, uint64_t size, uint64_t& index) {
    const double n = call.Next(1.0);
    // Below 1 becomes an index past any array, which the check reports.
    index = n >= 1.0 && n < 1.8e19 ? static_cast<uint64_t>(n) - 1u : UINT64_MAX;
    return RUDOLogReporter::CheckIndex(index, size, &call);
}
