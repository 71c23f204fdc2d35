// DQPropRenderTransform: the graphics prop that draws a logic transform of
// the game's 2.5D world. Logic space has x and y on the floor and z as
// height; a logic position (x, y, z) is drawn at screen (x, y + z) with
// depth -y, plus the prop's own location, and the translation snaps to a
// grid of 1 / step (half up). Optionally the prop takes the logic
// transform's rotation and scale, and optionally it lies on the floor:
// tilted back by 45 degrees about x and stretched by 1.414 along y, so its
// screen height stays about the same.
//
//     prop->SetLogicTransform(body);     // follows it from the next update
//     prop->mFloorViewMode = true;
//
// Without a logic transform the prop's matrix is not rebuilt at all. The
// rounding step and depth offset are per prop; sForceStepOne (whole units
// for every prop, also the canvas props) and the depth-offset counter are
// process-wide, used on the update thread only.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOGraphicsProp.h"

class DQPropRenderTransform : public RUDOGraphicsProp {
public:
    RUDO_LUA_FACTORY_CLASS(DQPropRenderTransform)
    DQPropRenderTransform() { JB_RTTI_INIT(RUDOGraphicsProp); }
    ~DQPropRenderTransform() override { mLogicTransform.Set(this, nullptr); }

    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override;

    // Follows `logic` (held; the old one is let go) and depends on its node.
    void SetLogicTransform(RUDOTransformBase* logic);
    // The next depth offset of the process-wide counter (0.001 .. 0.1).
    void UseZFrac(bool on);

    // v snapped half up to a multiple of 1 / step (whole units with
    // sForceStepOne, and for a step that is not positive).
    static float RoundHalfUp(float v, float step);
    // The prop's own scale and rotation (angles wrapped into [0, 360)).
    static void BuildScaleRotate(const RUDOTransform& t, JBMetaAffine3D<float>& out);

    bool mFloorViewMode = false;
    bool mSyncRot = false;
    float mZFrac = 0.0f;
    float mRoundStep = 2.0f;
    RUDOLuaSharedPtr<RUDOTransformBase> mLogicTransform;

    static bool sForceStepOne;
    static uint32_t sZFracCounter;
};
