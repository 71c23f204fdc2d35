/*
 * Works out a light's position and up direction from its matrices whenever they are read.
 * ApplyAttrOp answers for the class's own two attributes and passes other requests to the base
 * class. Draw schedules the prop before the base class draws it, so linked nodes get updated.
 */
#include "kesp-game/DQLightProp.h"

#include <cmath>

#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-sim/RUDONodeGroup.h"

JBMetaVec3D<float> DQLightProp::GetLightPos() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const JBMetaAffine3D<float>& l =
        render && render->IsAsync() ? RenderRecord().mLocalToWorldMtx : GetLocalToWorldMtx();
    // A translation of (0, 40, 20) gives (0, 40, 80).
    return {l.m[9], l.m[10], l.m[10] + 2.0f * l.m[11]};
}

JBMetaVec3D<float> DQLightProp::GetLightNormal() const {
    const JBMetaAffine3D<float>& l = GetLocalToWorldMtx();
    JBMetaVec3D<float> n{l.m[3], l.m[4], l.m[5]};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A y axis scaled to nothing has length 0 and stays the zero vector, which avoids dividing by
    // zero.
    if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
    return n;
}

bool DQLightProp::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsOwnedBy(attrID, GetTypeID())) {
        const uint32_t index = RUDOAttribute::GetIndex(attrID);
        if (index == ATTR_LIGHT_POS || index == ATTR_LIGHT_NORMAL) {
            RUDOAttribute::ApplyVec3D(attr, index == ATTR_LIGHT_POS ? GetLightPos() : GetLightNormal(), op,
                                      RUDOAttribute::ATTR_READ);
            return true;
        }
    }
    return RUDOGraphicsProp::ApplyAttrOp(attrID, attr, op);
}

void DQLightProp::Draw(int32_t subPrimID) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool renderThread = render && render->UsesCapturedState();
    RUDONodeGroup* group = GetNodeGroup();
    if (!renderThread || (group && group->IsDeferring())) ScheduleUpdate();
    RUDOGraphicsProp::Draw(subPrimID);
}
