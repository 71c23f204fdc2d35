// The pin transform's layers and its update across them.
#include "rudo-sim/RUDOPinTransform.h"

bool RUDOPinTransform::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsOwnedBy(attrID, GetTypeID()) && RUDOAttribute::GetIndex(attrID) == ATTR_FRONT) {
        mFront = RUDOAttribute::ApplyFloat(attr, mFront, op, RUDOAttribute::ATTR_READ);
        return true;
    }
    return RUDOTransform::ApplyAttrOp(attrID, attr, op);
}

void RUDOPinTransform::Init(RUDOViewLayer* source, RUDOViewLayer* destination) {
    SetLayer(mSourceLayer, source);
    SetLayer(mDestLayer, destination);
}

void RUDOPinTransform::SetLayer(RUDOLuaSharedPtr<RUDOViewLayer>& slot, RUDOViewLayer* layer) {
    RUDOViewLayer* old = slot.Get();
    if (old == layer) return;
    if (old) ClearNodeLink(old);
    slot.Set(this, layer);
    // The pin updates after the layer's node.
    if (layer) SetNodeLink(layer);
    ScheduleUpdate();
}

void RUDOPinTransform::Update() {
    RUDOTransformBase::Update();
    RUDOViewLayer* source = mSourceLayer.Get();
    RUDOViewLayer* destination = mDestLayer.Get();
    if (!source || !destination) return;

    float q[4] = {mLocalToWorldMtx.m[9], mLocalToWorldMtx.m[10], mLocalToWorldMtx.m[11], 1.0f};
    source->GetWorldToClipMtx().Transform(q);
    // A point on the camera's plane has no place on screen: the pin stays
    // where its own transform put it, and is not in front.
    if (q[3] == 0.0f) {
        mFront = 0.0f;
        return;
    }
    float r[4] = {q[0] / q[3], q[1] / q[3], q[2] / q[3], 1.0f};
    destination->GetClipToWorldMtx().Transform(r);

    mLocalToWorldMtx.Ident();
    mLocalToWorldMtx.m[9] = r[0];
    mLocalToWorldMtx.m[10] = r[1];
    mLocalToWorldMtx.m[11] = r[2];
    JBMetaAffine3D<float> inverse;
    inverse.Ident();
    inverse.m[9] = -r[0];
    inverse.m[10] = -r[1];
    inverse.m[11] = -r[2];
    SetWorldToLocalMtx(inverse);
    mFront = r[2] < -1.0f ? 0.0f : 1.0f;
}
