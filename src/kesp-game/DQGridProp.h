// DQGridProp: a tile-map prop whose tiles get a render depth from their
// row (minus the cell centre's y), so tile maps sort with the game's 2.5D
// props. Tiles may be mirrored; the quarter-turn bit and a fancy grid's
// cell colours have no effect here.
#pragma once

#include "rudo-scene/RUDOGraphicsGridProp.h"

class DQGridProp : public RUDOGraphicsGridProp {
public:
    RUDO_LUA_FACTORY_CLASS(DQGridProp)
    DQGridProp() { JB_RTTI_INIT(RUDOGraphicsGridProp); }

    void DrawGridRange(RUDOGridCoord first, RUDOGridCoord last) override;

    // The matrix of the tile `tile` whose cell centre is `p`: axes of the
    // tile size (negated by the flip bits), depth -p.y.
    static JBMetaAffine3D<float> TileMtx(uint32_t tile, JBMetaVec2D<float> p, float tileWidth, float tileHeight);
};
