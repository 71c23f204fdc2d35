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
        /// () -> batch: RUDOMaterialBatch
        /// The object's own material batch, made when it has none.
        {"affirmMaterialBatch", "U",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.AffirmMaterialBatch()));
         }},
        /// () -> batch: RUDOMaterialBatch or nothing
        /// The object's own material batch.
        {"getMaterialBatch", "U",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.GetMaterialBatch()));
         }},
        /// (batch: RUDOMaterialBatch = nil) -> nothing
        /// Shares a material batch (shaders, textures, blend modes by index) with other objects; nil for none.
        {"setMaterialBatch", "U*",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             self.SetMaterialBatch(call.NextObject<RUDOMaterialBatch>());
         }},
        /// (batch: RUDOMaterialBatchBase = nil) -> nothing
        /// A batch the object's own falls back to for what it does not set.
        {"setParentMaterialBatch", "U*",
         [](RUDOMaterialBatchHolder& self, RUDOLuaCall& call) {
             self.SetParentMaterialBatch(call.NextObject<RUDOMaterialBatchBase>());
         }},
        /// (count: number) -> nothing
        /// Makes room for this many materials in the object's batch.
        {"reserveMaterials", "U*", &MatHolderSetter<M::ReserveMaterials>},
        /// (size: number = 1) -> nothing
        /// How many deck items share one material of the batch (item index / size picks the material).
        {"setIndexBatchSize", "U", &MatHolderSetter<M::SetIndexBatchSize>},
        /// (material: number [1-based] = 1) -> equation, source, destination: number
        /// The blend mode of a material.
        {"getBlendMode", "U", &MatHolderGetter<M::GetBlendMode>},
        /// ([material: number [1-based] = 1,] equation: number = GL_FUNC_ADD, source: number, destination: number) -> nothing
        /// How the object's pixels mix with what is on screen (GL_* constants of RUDOGraphicsProp), for instance additive light with GL_ONE, GL_ONE.
        {"setBlendMode", "U", &MatHolderSetter<M::SetBlendMode>},
        /// (material: number [1-based] = 1) -> r, g, b, a: boolean
        /// Which colour channels a material writes.
        {"getColorMask", "U", &MatHolderGetter<M::GetColorMask>},
        /// ([material: number [1-based] = 1,] r: boolean = true, g: boolean = true, b: boolean = true, a: boolean = true) -> nothing
        /// Which colour channels the object writes (all off to draw only into the stencil).
        {"setColorMask", "U", &MatHolderSetter<M::SetColorMask>},
        /// (material: number [1-based] = 1) -> mode: number
        /// A material's CULL_* mode.
        {"getCullMode", "U", &MatHolderGetter<M::GetCullMode>},
        /// ([material: number [1-based] = 1,] mode: number or nil) -> nothing
        /// Which triangle sides are left out (CULL_* of RUDOGraphicsProp); nil clears the setting. Values without a material number go to material 1.
        {"setCullMode", "U", &MatHolderSetter<M::SetCullMode>},
        /// (material: number [1-based] = 1) -> write: boolean
        /// Whether a material writes depth.
        {"getDepthMask", "U", &MatHolderGetter<M::GetDepthMask>},
        /// ([material: number [1-based] = 1,] write: boolean or nil) -> nothing
        /// Whether the object writes depth.
        {"setDepthMask", "U", &MatHolderSetter<M::SetDepthMask>},
        /// (material: number [1-based] = 1) -> test: number
        /// A material's DEPTH_TEST_* mode.
        {"getDepthTest", "U", &MatHolderGetter<M::GetDepthTest>},
        /// ([material: number [1-based] = 1,] test: number or nil) -> nothing
        /// How the object is tested against the depth buffer (DEPTH_TEST_* of RUDOGraphicsProp; the layer should clear depth).
        {"setDepthTest", "U", &MatHolderSetter<M::SetDepthTest>},
        /// (material: number [1-based] = 1) -> enabled: boolean
        /// Whether a material draws.
        {"getDrawEnabled", "U", &MatHolderGetter<M::GetDrawEnabled>},
        /// ([material: number [1-based] = 1,] enabled: boolean or nil) -> nothing
        /// Turns a material's drawing off or on.
        {"setDrawEnabled", "U", &MatHolderSetter<M::SetDrawEnabled>},
        /// (material: number [1-based] = 1) -> writeMask, test, reference, mask, fail, depthFail, pass: number
        /// A material's stencil settings.
        {"getStencilMode", "U", &MatHolderGetter<M::GetStencilMode>},
        /// ([material: number [1-based],] writeMask: number = 255, test: number = 0, reference: number = 0, mask: number = 255, fail: number = STENCIL_OP_KEEP, depthFail: number = STENCIL_OP_KEEP, pass: number = STENCIL_OP_REPLACE) -> nothing
        /// Draws through the stencil buffer (STENCIL_TEST_* and STENCIL_OP_* of RUDOGraphicsProp): write a mask with one prop, draw only inside it with another. Give all seven values (material 1) or a material and seven values; a material number alone clears the setting.
        {"setStencilMode", "U", &MatHolderSetter<M::SetStencilMode>},
        /// (material: number [1-based] = 1, id: number [1-based]) -> light: RUDOLight or nil
        /// A light a material's shader reads.
        {"getLight", "U", &MatHolderGetter<M::GetLight>},
        /// ([material: number [1-based] = 1, id: number [1-based],] light: RUDOLight or nil) -> light: RUDOLight or nil
        /// Gives a material's shader a light under an id (the id is needed; nil takes it away).
        {"setLight", "U", &MatHolderSetter<M::SetLight>},
        /// (material: number [1-based] = 1) -> shader: RUDOShader or nil
        /// A material's shader.
        {"getShader", "U", &MatHolderGetter<M::GetShader>},
        /// ([material: number [1-based] = 1,] shader: RUDOShader or number or nil) -> shader: RUDOShader or nil
        /// The shader the object draws with (a RUDOShader, or a RUDOShaderMgr constant); nil goes back to the default. A leading number is the material only when the shader follows.
        {"setShader", "U", &MatHolderSetter<M::SetShader>},
        /// (material: number [1-based] = 1, unit: number [1-based] = none) -> texture: RUDOTextureBase or nil
        /// A material's texture.
        {"getTexture", "U", &MatHolderGetter<M::GetTexture>},
        /// ([material: number [1-based] = 1, unit: number [1-based],] texture: RUDOTextureBase or file name or nil) -> texture: RUDOTextureBase or nil
        /// The texture the object draws with instead of its deck's (an object, or a file to load); a unit sets a further texture for a shader.
        {"setTexture", "U", &MatHolderSetter<M::SetTexture>},
    });
}
