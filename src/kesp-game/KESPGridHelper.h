// KESPGridHelper: the game's per-context singleton of whole-grid passes over
// a tile grid's raw 32-bit values (flags included): a seed flood fill, a
// replace of one value by another and a bounds pass. Its face
// (KESPGridHelperLua.cpp) offers them as class functions of the Lua global
// "KESPGridHelper".
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-sim/RUDONode.h"

class RUDOGrid;

class KESPGridHelper : public JBContextClass<KESPGridHelper, RUDONode> {
public:
    RUDO_LUA_SINGLETON_CLASS(KESPGridHelper)
    KESPGridHelper() { JB_RTTI_INIT(RUDONode); }

    // Every cell joined to cell (x, y) (0-based) through edge neighbours
    // that hold the seed's value takes `value`. Nothing happens when the
    // seed lies outside the grid, is hidden (values compare as signed, so
    // the hide bit reads negative) or already holds `value`. Answers the
    // number of cells changed.
    static uint32_t FloodFill(RUDOGrid& grid, int32_t x, int32_t y, uint32_t value);
    // Every tile equal to `from` in all 32 bits becomes `to`; answers how many.
    static uint32_t Replace(RUDOGrid& grid, uint32_t from, uint32_t to);

    // The cells holding a deck item (index bits not 0), inclusive; empty
    // when there are none.
    struct CellBounds {
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool Empty() const { return x1 < x0; }
    };
    static CellBounds ComputeBounds(const RUDOGrid& grid);
};
