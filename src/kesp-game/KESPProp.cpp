/*
 * Turns world placements into the local location and rotation a prop stores, by way of its
 * parent's matrices. The setters bring the parent up to date first, because a stale matrix would
 * put the prop in the wrong place, then store the result and schedule an update. Without a parent,
 * world values are stored as they are. Update feeds linked matrices through the same setters
 * before the base update runs.
 */
#include "kesp-game/KESPProp.h"

#include <cmath>

uint32_t KESPPropBase::Attr(uint32_t index) { return RUDOAttribute::Pack(KESPProp::GetTypeID(), index); }

RUDOTransformBase* KESPPropBase::UpdatedParent() {
    RUDOTransformBase* parent = GetParent();
    if (parent) parent->ProcessUpdate();
    return parent;
}

void KESPPropBase::SetWorldLoc(const JBMetaVec3D<float>& p) {
    JBMetaVec3D<float> loc = p;
    if (RUDOTransformBase* parent = UpdatedParent()) parent->GetWorldToLocalMtx().Transform(loc);
    SetLoc(loc.x, loc.y, loc.z);
    ScheduleUpdate();
}

void KESPPropBase::SetWorldLoc2D(const JBMetaAffine3D<float>& m) {
    JBMetaVec3D<float> t = m.GetTranslation();
    float angle;
    if (RUDOTransformBase* parent = UpdatedParent()) {
        const JBMetaAffine3D<float>& w = parent->GetWorldToLocalMtx();
        w.Transform(t);
        JBMetaVec3D<float> d{m.m[0], m.m[1], m.m[2]};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A zero x axis stays zero rather than being divided by its length; TransformVec then
        // turns the direction without moving it.
        if (length != 0.0f) d = {d.x / length, d.y / length, d.z / length};
        w.TransformVec(d);
        angle = ToDegrees(std::atan2(d.y, d.x));
    } else {
        angle = ToDegrees(std::atan2(m.m[1], m.m[0]));
    }
    SetLoc(t.x, t.y, mLoc.z);
    SetRot(mRot.x, mRot.y, angle);
    ScheduleUpdate();
}

void KESPPropBase::SetWorldRot(float degrees) {
    float angle = degrees;
    if (RUDOTransformBase* parent = UpdatedParent()) {
        const JBMetaAffine3D<float>& l = parent->GetLocalToWorldMtx();
        // Only the parent's x axis counts: under a parent turned 30 degrees, a world angle of 90
        // is stored as 60.
        angle = degrees - ToDegrees(std::atan2(l.m[1], l.m[0]));
    }
    SetRot(mRot.x, mRot.y, angle);
    ScheduleUpdate();
}

bool KESPPropBase::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsSameAttr(attrID, RUDOTransformBase::Attr(RUDOTransformBase::ATTR_WORLD_Z_ROT))) {
        const JBMetaAffine3D<float>& l = GetLocalToWorldMtx();
        RUDOAttribute::ApplyFloat(attr, ToDegrees(std::atan2(l.m[1], l.m[0])), op, RUDOAttribute::ATTR_READ);
        return true;
    }
    return RUDOGraphicsProp::ApplyAttrOp(attrID, attr, op);
}

void KESPPropBase::Update() {
    JBMetaAffine3D<float> identity;
    identity.Ident();
    RUDOAttribute attr;
    attr.Clear();
    if (GetLinkedValue(Attr(SYNC_WORLD_LOC), attr)) {
        SetWorldLoc(attr.GetAffine3D(identity).GetTranslation());
    } else {
        // The full location link wins; the 2D link is read only when that one gives no value.
        attr.Clear();
        if (GetLinkedValue(Attr(SYNC_WORLD_LOC_2D), attr)) SetWorldLoc2D(attr.GetAffine3D(identity));
    }
    RUDOGraphicsProp::Update();
}
