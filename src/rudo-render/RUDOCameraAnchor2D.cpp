// Camera anchors: following the parent's location.
#include "rudo-render/RUDOCameraAnchor2D.h"

#include "rudo-sim/RUDOTransformBase.h"

void RUDOCameraAnchor2D::SetParent(RUDONode* parent) {
    SetAttrLink(AttrInheritLoc(), parent, RUDOTransformBase::AttrTransformTrait());
}

void RUDOCameraAnchor2D::Update() {
    RUDOAttribute attr;
    if (GetLinkedValue(AttrInheritLoc(), attr)) {
        JBMetaAffine3D<float> identity;
        identity.Ident();
        mParentLoc = attr.GetAffine3D(identity).GetTranslation();
    } else {
        // Reset on each update without a link, so an unlinked anchor does not keep its old place.
        mParentLoc = {0, 0, 0};
    }
}

// Uses the location left by the last Update. An x range of -10 to 10 with the parent at 100 gives
// 90 to 110.
JBMetaRect<float> RUDOCameraAnchor2D::GetRect() const {
    JBMetaRect<float> rect = mAnchorRect;
    rect.xMin += mParentLoc.x;
    rect.xMax += mParentLoc.x;
    rect.yMin += mParentLoc.y;
    rect.yMax += mParentLoc.y;
    rect.Bless();
    return rect;
}
