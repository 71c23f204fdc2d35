// DQDeckCanvasProp: a graphics prop placed directly in the game's 2.5D
// coordinates. Its own location is read as floor x, floor depth y and
// height z, and drawn at screen (x, y + z) with depth -y; the screen
// position snaps down to a grid of 1 / step (whole units while
// DQPropRenderTransform::sForceStepOne is set), the depth is not rounded.
// Its own scale and rotation take part; pivot and shear do not.
#pragma once

#include "rudo-scene/RUDOGraphicsProp.h"

class DQDeckCanvasProp : public RUDOGraphicsProp {
public:
    RUDO_LUA_FACTORY_CLASS(DQDeckCanvasProp)
    DQDeckCanvasProp() { JB_RTTI_INIT(RUDOGraphicsProp); }

    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override;

    // v snapped down to a multiple of 1 / step (whole units with the
    // process-wide switch, and for a step that is not positive).
    static float RoundDown(float v, float step);

    float mRoundStep = 1.0f;
};
