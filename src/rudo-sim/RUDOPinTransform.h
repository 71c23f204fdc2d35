// RUDOPinTransform: a transform that follows a point across two view
// layers. Its own world location, as the source layer's camera and viewport
// show it, is placed at the point of the destination layer's world drawn
// at the same place on screen (an interface element in a screen layer kept
// over an object in a world layer). ATTR_FRONT tells whether the point is
// in front of the camera.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-sim/RUDOViewLayer.h"

class RUDOPinTransform : public virtual RUDOTransform {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPinTransform)
    enum : uint32_t { ATTR_FRONT = 0 };

    RUDOPinTransform() { JB_RTTI_INIT(RUDOTransform); }
    static uint32_t AttrFront() { return RUDOAttribute::Pack(GetTypeID(), ATTR_FRONT); }

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;

    void Init(RUDOViewLayer* source, RUDOViewLayer* destination);

    RUDOLuaSharedPtr<RUDOViewLayer> mSourceLayer;
    RUDOLuaSharedPtr<RUDOViewLayer> mDestLayer;
    float mFront = 1.0f;

private:
    void SetLayer(RUDOLuaSharedPtr<RUDOViewLayer>& slot, RUDOViewLayer* layer);
};
