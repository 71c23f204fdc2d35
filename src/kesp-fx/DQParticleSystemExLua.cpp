// Script face of the screen-coverage particle system: its coverage grid
// and scale beside the particle system's own rows.
#include "kesp-fx/DQParticleSystemEx.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local coverage = RUDOGrid.new()
/// coverage:initRectGrid(32, 32, 8, 8)     -- its 32 x 32 cells cover the whole display
/// local sparks = DQParticleSystemEx.new()
/// sparks:setScreenCoverageGrid(coverage)  -- each frame sets the cells its sprites cover to 1
RUDO_LUA_FACE(DQParticleSystemEx) {
    using T = DQParticleSystemEx;
    // The class table holds the particle system's constants too.
    face.Constants({
        /// Draw order: older particles first (as RUDOParticleSystem.ORDER_NORMAL).
        {"ORDER_NORMAL", T::ORDER_NORMAL},
        /// Draw order: newest first (as RUDOParticleSystem.ORDER_REVERSE).
        {"ORDER_REVERSE", T::ORDER_REVERSE},
    });
    face.Methods({
        /// () -> grid: RUDOGrid
        /// The grid the system marks its screen coverage in; nothing until one is set.
        {"getScreenCoverageGrid", "U",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOGrid* grid = self.mCoverageGrid.Get()) call.Return(grid);
         }},
        /// (scale: number = 1.4) -> nothing
        /// How much larger than each sprite's image the marked square is.
        {"setCoverageScale", "U*", [](T& self, RUDOLuaCall& call) { self.mCoverageScale = call.Next(1.4f); }},
        /// (grid: RUDOGrid) -> nothing
        /// A grid spanning the whole display, in which each drawn frame sets to 1 the cells its sprites cover (never
        /// clearing them: fill it with 0 before the frames to measure). It cannot be removed again; anything else
        /// changes nothing.
        {"setScreenCoverageGrid", "U*",
         [](T& self, RUDOLuaCall& call) {
             // Another class is reported and changes nothing; the grid
             // cannot be cleared.
             if (RUDOGrid* grid = call.NextObject<RUDOGrid>()) self.mCoverageGrid.Set(&self, grid);
         }},
    });
}
