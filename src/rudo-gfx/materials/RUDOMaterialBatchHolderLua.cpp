// Script face of the material batch holder: the own and parent batches, and
// the material-level methods of the own batch (RUDOMaterialBatchLua.h).
// Getters answer nothing while there is no own batch; setters make it.
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-gfx/materials/RUDOMaterialBatchLua.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {
template <RUDOMaterialBatchLua::Body B>
void MatHolderGetter(RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
    if (RUDOMaterialBatch* batch = self.GetMaterialBatch()) B(*batch, call);
}
template <RUDOMaterialBatchLua::Body B>
void MatHolderSetter(RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
    B(*self.AffirmMaterialBatch(), call);
}
}  // namespace

RUDO_LUA_FACE(RUDOMaterialBatchHolder) {
    namespace M = RUDOMaterialBatchLua;
    face.Methods({
        {"affirmMaterialBatch", "U",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.AffirmMaterialBatch()));
         }},
        {"getMaterialBatch", "U",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.GetMaterialBatch()));
         }},
        {"setMaterialBatch", "U",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             self.SetMaterialBatch(call.NextObject<RUDOMaterialBatch>());
         }},
        {"setParentMaterialBatch", "U",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             self.SetParentMaterialBatch(call.NextObject<RUDOMaterialBatchBase>());
         }},
        {"reserveMaterials", "U", &MatHolderSetter<M::ReserveMaterials>},
        {"setIndexBatchSize", "U", &MatHolderSetter<M::SetIndexBatchSize>},
        {"getBlendMode", "U", &MatHolderGetter<M::GetBlendMode>},
        {"setBlendMode", "U", &MatHolderSetter<M::SetBlendMode>},
        {"getColorMask", "U", &MatHolderGetter<M::GetColorMask>},
        {"setColorMask", "U", &MatHolderSetter<M::SetColorMask>},
        {"getCullMode", "U", &MatHolderGetter<M::GetCullMode>},
        {"setCullMode", "U", &MatHolderSetter<M::SetCullMode>},
        {"getDepthMask", "U", &MatHolderGetter<M::GetDepthMask>},
        {"setDepthMask", "U", &MatHolderSetter<M::SetDepthMask>},
        {"getDepthTest", "U", &MatHolderGetter<M::GetDepthTest>},
        {"setDepthTest", "U", &MatHolderSetter<M::SetDepthTest>},
        {"getDrawEnabled", "U", &MatHolderGetter<M::GetDrawEnabled>},
        {"setDrawEnabled", "U", &MatHolderSetter<M::SetDrawEnabled>},
        {"getStencilMode", "U", &MatHolderGetter<M::GetStencilMode>},
        {"setStencilMode", "U", &MatHolderSetter<M::SetStencilMode>},
        {"getLight", "U", &MatHolderGetter<M::GetLight>},
        {"setLight", "U", &MatHolderSetter<M::SetLight>},
        {"getShader", "U", &MatHolderGetter<M::GetShader>},
        {"setShader", "U", &MatHolderSetter<M::SetShader>},
        {"getTexture", "U", &MatHolderGetter<M::GetTexture>},
        {"setTexture", "U", &MatHolderSetter<M::SetTexture>},
    });
}
