// Script face of the grid helper: class functions of the global
// "KESPGridHelper". Each takes the grid first; anything else there does
// nothing (a userdata that is no grid reports the bad cast).
#include "kesp-game/KESPGridHelper.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(KESPGridHelper) {
    face.Functions({
        // The bounds are computed and kept by no one: scripts get nothing back.
        {"computeBounds", "",
         [](RUDOLuaCall& call) {
             if (RUDOGrid* grid = call.NextObject<RUDOGrid>()) KESPGridHelper::ComputeBounds(*grid);
         }},
        {"floodFill", "",
         [](RUDOLuaCall& call) {
             RUDOGrid* grid = call.NextObject<RUDOGrid>();
             const uint32_t x = call.Next(1u), y = call.Next(1u), value = call.Next(0u);
             // Lua's 1-based cell; 0 and values past the grid reach the fill
             // as cells outside it.
             if (grid)
                 KESPGridHelper::FloodFill(*grid, static_cast<int32_t>(x - 1u), static_cast<int32_t>(y - 1u), value);
         }},
        {"replace", "",
         [](RUDOLuaCall& call) {
             RUDOGrid* grid = call.NextObject<RUDOGrid>();
             const uint32_t from = call.Next(0u), to = call.Next(0u);
             if (grid) KESPGridHelper::Replace(*grid, from, to);
         }},
    });
}
