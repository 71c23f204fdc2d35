// The studio's props: graphics props that scripts can place in world
// coordinates whatever their parent is, and that can follow another node's
// world matrix through attribute links.
//
//     prop->SetAttrLink(KESPProp::Attr(KESPProp::SYNC_WORLD_LOC), source,
//                       RUDOTransformBase::AttrTransformTrait());
//     // each update moves the prop to the source's world location
//
// The two link destinations are answered by no operation: a link into them
// carries no writable flag and is never pulled; the prop's update reads it.
// Reads of the world z rotation answer the angle of the prop's own x axis.
//
// KESPPropBase holds the behaviour. KESPProp is what scripts create with
// its setters and constants; KESPUIProp has the same behaviour but shows
// scripts only the graphics prop's face, so it derives from the base
// rather than from KESPProp (whose rows it would otherwise inherit).
// Attribute ids are KESPProp's for both.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-scene/RUDOGraphicsProp.h"

class KESPPropBase : public RUDOGraphicsProp {
public:
    enum : uint32_t {
        SYNC_WORLD_LOC = 0,
        SYNC_WORLD_LOC_2D = 1,
    };

    KESPPropBase() { JB_RTTI_INIT(RUDOGraphicsProp); }

    // The id of one of the two link destinations (KESPProp's type id).
    static uint32_t Attr(uint32_t index);

    // The prop's location becomes the one that puts it at world point `p`.
    void SetWorldLoc(const JBMetaVec3D<float>& p);
    // The z rotation becomes the one that gives the world angle `degrees`.
    void SetWorldRot(float degrees);
    // World x and y from `m`'s translation, the z rotation from its x axis;
    // the local z stays.
    void SetWorldLoc2D(const JBMetaAffine3D<float>& m);

    bool IsLocalVisible() const { return (mPropFlags & FLAGS_LOCAL_VISIBLE) != 0; }

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;

private:
    // The parent the world placement works against, brought up to date.
    RUDOTransformBase* UpdatedParent();
};

class KESPProp : public KESPPropBase {
public:
    RUDO_LUA_FACTORY_CLASS(KESPProp)
    KESPProp() { JB_RTTI_INIT(KESPPropBase); }
};

class KESPUIProp : public KESPPropBase {
public:
    RUDO_LUA_FACTORY_CLASS(KESPUIProp)
    KESPUIProp() { JB_RTTI_INIT(KESPPropBase); }
};
