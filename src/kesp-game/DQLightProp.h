// DQLightProp: a graphics prop that offers its position and its up
// direction as two read-only attributes, so other nodes can follow a light
// placed in the scene by linking to them:
//
//     node->SetAttrLink(dest, light, DQLightProp::Attr(DQLightProp::ATTR_LIGHT_POS));
//
// "ATTR_LIGHT_POS" is (tx, ty, ty + 2 tz) of the prop's translation (the
// render-side copy while rendering runs on its own thread), and
// "ATTR_LIGHT_NORMAL" the prop's y axis in world space, normalised. Every
// draw schedules the prop, so what depends on it is refreshed after each
// frame that showed it.
//
// Threads: a draw on the render thread schedules only through a group that
// defers (the render group queues the request under its lock and runs it
// at the hand-over); a light in any other group is not scheduled from
// there, as that would edit the update thread's list while it runs.
#pragma once

#include <cstdint>

#include "rudo-scene/RUDOGraphicsProp.h"

class DQLightProp : public RUDOGraphicsProp {
public:
    RUDO_LUA_FACTORY_CLASS(DQLightProp)
    DQLightProp() { JB_RTTI_INIT(RUDOGraphicsProp); }

    enum : uint32_t {
        ATTR_LIGHT_POS = 0,
        ATTR_LIGHT_NORMAL = 1,
    };
    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    JBMetaVec3D<float> GetLightPos() const;
    JBMetaVec3D<float> GetLightNormal() const;

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Draw(int32_t subPrimID) override;
};
