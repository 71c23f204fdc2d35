// RUDOGraphicsProp: the prop that shows one item of a deck in a layer: the
// indexed prop base (deck and 1-based item) with the graphics prop base
// (partition hull, colour, visibility, billboard, scissor, UV transform).
//
//     prop->SetDeck(deck);
//     prop->mIndex = 3;                      // draws deck item 2
//     prop->SetPartition(layer->GetPartition());
#pragma once

#include "rudo-scene/RUDODeckPropBase.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"

class RUDOGraphicsProp : public RUDOIndexedPropBase, public RUDOGraphicsPropBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGraphicsProp)
    RUDOGraphicsProp() { JB_RTTI_INIT(RUDOIndexedPropBase, RUDOGraphicsPropBase); }

    void CaptureRenderState() override {
        RUDOIndexedPropBase::CaptureRenderState();
        RUDOGraphicsPropBase::CaptureRenderState();
    }
    void Draw(int32_t subPrimID) override;
    JBBounds GetModelBounds() override;
    bool Inside(const JBMetaVec3D<float>& point, float pad) override;
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override {
        if (RUDOIndexedPropBase::ApplyAttrOp(attrID, attr, op)) return true;
        return RUDOGraphicsPropBase::ApplyAttrOp(attrID, attr, op);
    }
    void Update() override { RUDOGraphicsPropBase::Update(); }
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override {
        SerializeDeckIn(state, serializer);
        RUDOTransform::SerializeIn(state, serializer);
    }
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {
        SerializeDeckOut(state, serializer);
        RUDOTransform::SerializeOut(state, serializer);
    }
};
