// The cell coordinates the grid faces read: 1-based column and row, as
// 32-bit integers whose 0-based form (x - 1) exists. Grids may wrap, so a
// coordinate outside the grid is the class's to answer; one that is no
// 32-bit integer at all is refused (reported) here.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaFace.h"

inline bool RUDOGridNextCoord(RUDOLuaCall& call, int& x, int& y) {
    int32_t column, row;
    if (!call.NextInt(column, INT32_MIN + 1ll, INT32_MAX, "x", 1) ||
        !call.NextInt(row, INT32_MIN + 1ll, INT32_MAX, "y", 1))
        return false;
    x = column;
    y = row;
    return true;
}
