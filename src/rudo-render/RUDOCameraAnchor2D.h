// RUDOCameraAnchor2D: a rectangle that follows the location of a parent
// transform (never its scale or rotation), for a camera fitter to keep in
// view.
//
//     anchor->SetParent(player);          // INHERIT_LOC from the player's transform
//     anchor->mAnchorRect.Init(-10, -10, 10, 10);
//     fitter->AddAnchor(anchor);
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-sim/RUDONode.h"

class RUDOCameraAnchor2D : public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCameraAnchor2D)
    RUDOCameraAnchor2D() { JB_RTTI_INIT(RUDONode); }

    enum : uint32_t { INHERIT_LOC = 0 };
    static uint32_t AttrInheritLoc() { return RUDOAttribute::Pack(GetTypeID(), INHERIT_LOC); }

    // The anchor has no attribute of its own to read or write.
    bool ApplyAttrOp(uint32_t, RUDOAttribute&, uint32_t) override { return false; }
    // Pulls the parent's location through the INHERIT_LOC link; none: the origin.
    void Update() override;

    // Links INHERIT_LOC to the parent's transform trait; null clears it.
    void SetParent(RUDONode* parent);
    // The rectangle at the parent's location, min and max in order.
    JBMetaRect<float> GetRect() const;

    JBMetaRect<float> mAnchorRect{};
    JBMetaVec3D<float> mParentLoc{0, 0, 0};
};
