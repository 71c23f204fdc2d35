// Script face of the screen-coverage particle system: its coverage grid
// and scale beside the particle system's own rows.
#include "kesp-fx/DQParticleSystemEx.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQParticleSystemEx) {
    using T = DQParticleSystemEx;
    // The class table holds the particle system's constants too.
    face.Constants({{"ORDER_NORMAL", T::ORDER_NORMAL}, {"ORDER_REVERSE", T::ORDER_REVERSE}});
    face.Methods({
        {"getScreenCoverageGrid", "U",
         [](T& self, RUDOLuaCall& call) {
             if (RUDOGrid* grid = self.mCoverageGrid.Get()) call.Return(grid);
         }},
        {"setCoverageScale", "U*", [](T& self, RUDOLuaCall& call) { self.mCoverageScale = call.Next(1.4f); }},
        {"setScreenCoverageGrid", "U*",
         [](T& self, RUDOLuaCall& call) {
             // Another class is reported and changes nothing; the grid
             // cannot be cleared.
             if (RUDOGrid* grid = call.NextObject<RUDOGrid>()) self.mCoverageGrid.Set(&self, grid);
         }},
    });
}
