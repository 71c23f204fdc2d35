// Script faces of material batches and switches, and the material-level
// methods the batch holder shares.
//
// Material indices are 1-based. Getters take an optional index that wraps
// around the array. Setters of one value (blend mode, cull mode, depth test,
// depth mask, draw flag) take a leading number as the index only when it is
// neither 0 nor an engine enumeration value; after it a nil clears the
// field's bit, and an absent value stores the default. The colour mask, the
// shader, the stencil mode, lights and textures have forms of their own
// (below, at each method). A value stored past the end grows the array.
//
// Sections: reading arguments; getters; setters; the faces.
#include "rudo-gfx/materials/RUDOMaterialBatchLua.h"

#include "rudo-gfx/state/RUDOBlendModeLua.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// ---------------------------------------------------------------------------
// Reading arguments

namespace {

bool MatIsNumber(RUDOLuaCall& call, int idx) { return lua_type(call, idx) == LUA_TNUMBER; }

// A boolean's value; `def` for anything else.
bool MatBool(RUDOLuaCall& call, int idx, bool def) {
    return lua_type(call, idx) == LUA_TBOOLEAN ? lua_toboolean(call, idx) != 0 : def;
}

// The getters' material: index (1) at the next argument, wrapping.
RUDOMaterial* MatGetterMaterial(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    const int at = call.Position();
    const uint32_t index = RUDOLuaU32(call, at, 1);
    if (MatIsNumber(call, at)) call.Skip(1);
    const uint32_t count = batch.Size();
    return count ? batch.At((index - 1) % count) : nullptr;
}

// The one-value setters' leading index (0-based), and where the value is.
struct MatLead {
    uint32_t index = 0;
    int value = 0;
};
MatLead MatValueLead(RUDOLuaCall& call) {
    MatLead lead;
    lead.value = call.Position();
    if (MatIsNumber(call, lead.value)) {
        const uint32_t n = RUDOLuaU32(call, lead.value, 0);
        if (n != 0 && !IsJGLEnum(n)) {
            lead.index = n - 1;
            ++lead.value;
        }
    }
    return lead;
}

// A one-value setter: nil clears the bit on an existing material; anything
// else stores `set`'s value on the material, grown to when needed.
template <class Clear, class Set>
void MatOneValue(RUDOMaterialBatch& batch, RUDOLuaCall& call, Clear clear, Set set) {
    const MatLead lead = MatValueLead(call);
    if (lua_type(call, lead.value) == LUA_TNIL) {
        if (RUDOMaterial* m = batch.At(lead.index)) clear(*m);
        return;
    }
    if (RUDOMaterial* m = batch.Affirm(lead.index)) set(*m, lead.value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Getters

namespace RUDOMaterialBatchLua {

void GetBlendMode(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) call.Returned(RUDOBlendModePush(call, m->mBlendMode));
}

void GetColorMask(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) {
        const uint8_t c = m->mColorMask;
        call.Return((c & 1) != 0, (c & 2) != 0, (c & 4) != 0, (c & 8) != 0);
    }
}

void GetCullMode(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) call.Return(m->mCullMode);
}

void GetDepthMask(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) call.Return(m->mDepthMask);
}

void GetDepthTest(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) call.Return(m->mDepthTest);
}

void GetDrawEnabled(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) call.Return(m->mDrawEnabled);
}

void GetShader(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    RUDOMaterial* m = MatGetterMaterial(batch, call);
    if (m && m->mShader) call.Return(static_cast<RUDOLuaObject*>(m->mShader.Get()));
}

void GetStencilMode(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    if (RUDOMaterial* m = MatGetterMaterial(batch, call)) call.Returned(RUDOStencilModePush(call, m->mStencilMode));
}

// [material [, light id]]: nil without an id.
void GetLight(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    const int at = call.Position();
    RUDOMaterial* m = MatGetterMaterial(batch, call);
    RUDOLuaObject* light = nullptr;
    if (m && MatIsNumber(call, at) && MatIsNumber(call, at + 1)) light = m->GetLight(RUDOLuaU32(call, at + 1, 1) - 1);
    call.Return(static_cast<RUDOLuaObject*>(light));
}

// [material [, unit]]: without a unit the base texture; unit 1 the unit-0
// texture, else the base texture; other units their texture or nil.
void GetTexture(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    const int at = call.Position();
    RUDOMaterial* m = MatGetterMaterial(batch, call);
    RUDOTextureBase* texture = nullptr;
    if (m) {
        texture = m->mTexture;
        if (MatIsNumber(call, at) && MatIsNumber(call, at + 1))
            texture = m->GetUnitTexture(RUDOLuaU32(call, at + 1, 1) - 1);
    }
    call.Return(static_cast<RUDOLuaObject*>(texture));
}

// ---------------------------------------------------------------------------
// Setters

void ReserveMaterials(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    uint32_t count;
    if (call.NextCount(count, RUDOMaterialBatch::MAX_MATERIALS, "count")) batch.Reserve(count);
}

void SetIndexBatchSize(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    batch.SetIndexBatchSize(RUDOLuaU32(call, call.Position(), 1));
}

// [material,] equation, source, destination; absent values their defaults.
void SetBlendMode(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    MatOneValue(
        batch, call, [](RUDOMaterial& m) { m.ClearBlendMode(); },
        [&call](RUDOMaterial& m, int at) { m.SetBlendMode(RUDOBlendModeFromLua(call, at)); });
}

// [material,] red, green, blue [, alpha]: any leading number is the index;
// fewer than three colours clear the mask's bit.
void SetColorMask(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    int at = call.Position();
    uint32_t index = 0;
    if (MatIsNumber(call, at)) index = RUDOLuaU32(call, at++, 1) - 1;
    const int colours = lua_gettop(call) - at + 1;
    if (colours < 3) {
        if (RUDOMaterial* m = batch.At(index)) m->ClearColorMask();
        return;
    }
    if (RUDOMaterial* m = batch.Affirm(index))
        m->SetColorMask(MatBool(call, at, true), MatBool(call, at + 1, true), MatBool(call, at + 2, true),
                        MatBool(call, at + 3, true));
}

void SetCullMode(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    MatOneValue(
        batch, call, [](RUDOMaterial& m) { m.ClearCullMode(); },
        [&call](RUDOMaterial& m, int at) { m.SetCullMode(RUDOLuaU32(call, at, 0)); });
}

void SetDepthMask(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    MatOneValue(
        batch, call, [](RUDOMaterial& m) { m.ClearDepthMask(); },
        [&call](RUDOMaterial& m, int at) { m.SetDepthMask(MatBool(call, at, false)); });
}

void SetDepthTest(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    MatOneValue(
        batch, call, [](RUDOMaterial& m) { m.ClearDepthTest(); },
        [&call](RUDOMaterial& m, int at) { m.SetDepthTest(RUDOLuaU32(call, at, 0)); });
}

void SetDrawEnabled(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    MatOneValue(
        batch, call, [](RUDOMaterial& m) { m.ClearDrawEnabled(); },
        [&call](RUDOMaterial& m, int at) { m.SetDrawEnabled(MatBool(call, at, true)); });
}

// [material,] shader or built-in shader id: a leading number is the index
// only when another argument follows. No shader (another object is a bad
// cast) clears the bit. Returns the shader.
void SetShader(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    int at = call.Position();
    uint32_t index = 0;
    if (MatIsNumber(call, at) && lua_gettop(call) > at) index = RUDOLuaU32(call, at++, 1) - 1;
    RUDOShader* shader = nullptr;
    if (MatIsNumber(call, at)) {
        if (RUDOShaderMgr* shaders = RUDOShaderMgr::Affirm()) shader = shaders->GetShader(RUDOLuaU32(call, at, 0));
    } else {
        shader = call.GetLuaObject<RUDOShader>(at, true);
    }
    if (shader) {
        if (RUDOMaterial* m = batch.Affirm(index)) m->SetShader(shader);
    } else if (RUDOMaterial* m = batch.At(index)) {
        m->SetShader(nullptr);
    }
    call.Return(static_cast<RUDOLuaObject*>(shader));
}

// Seven values for material 1; a number and seven values for that
// material; any other form led by a number clears that material's bit.
void SetStencilMode(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    const int at = call.Position();
    const int count = lua_gettop(call) - at + 1;
    if (count == 7) {
        if (RUDOMaterial* m = batch.Affirm(0)) m->SetStencilMode(RUDOStencilModeFromLua(call, at));
    } else if (count == 8 && MatIsNumber(call, at)) {
        if (RUDOMaterial* m = batch.Affirm(RUDOLuaU32(call, at, 1) - 1))
            m->SetStencilMode(RUDOStencilModeFromLua(call, at + 1));
    } else if (MatIsNumber(call, at)) {
        if (RUDOMaterial* m = batch.At(RUDOLuaU32(call, at, 1) - 1)) m->ClearStencilMode();
    }
}

namespace {
// The leading material index and the id or unit after it (both 1-based in
// Lua; `hasID` when the second was given); returns where the object is.
int MatIndexAndID(RUDOLuaCall& call, uint32_t& index, uint32_t& id, bool& hasID) {
    int at = call.Position();
    index = 0;
    hasID = false;
    if (MatIsNumber(call, at)) {
        index = RUDOLuaU32(call, at++, 1) - 1;
        if (MatIsNumber(call, at)) {
            id = RUDOLuaU32(call, at++, 1) - 1;
            hasID = true;
        }
    }
    return at;
}
}  // namespace

// [material [, light id],] light: stored under the id (below 256); without
// an id nothing is stored. Returns the light.
void SetLight(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    uint32_t index, id = 0;
    bool hasID;
    const int at = MatIndexAndID(call, index, id, hasID);
    RUDOLuaObject* light = call.GetLuaObject<RUDOLuaObject>(at, false);
    if (light && !RUDOMaterial::IsLight(light)) {
        call.ReportBadCast(at, static_cast<const RTTIBase*>(light)->TypeName());
        light = nullptr;
    }
    if (hasID && id < RUDOMaterial::MAX_LIGHTS) {
        if (light) {
            if (RUDOMaterial* m = batch.Affirm(index)) m->SetLight(id, light);
        } else if (RUDOMaterial* m = batch.At(index)) {
            m->SetLight(id, nullptr);
        }
    }
    call.Return(static_cast<RUDOLuaObject*>(light));
}

// [material [, unit],] texture: without a unit the base texture, with a
// unit below 32 that unit's. The texture may also be a file name, an image,
// a data buffer or a stream, which becomes a new texture; an object of any
// other class is reported as a bad cast and counts as none. Returns the
// texture.
void SetTexture(RUDOMaterialBatch& batch, RUDOLuaCall& call) {
    uint32_t index, unit = 0;
    bool hasUnit;
    const int at = MatIndexAndID(call, index, unit, hasUnit);
    RUDOTextureBase* texture = RUDOTexture::AffirmTexture(call, at);
    if (!texture) {
        if (RUDOLuaObject* other = call.GetLuaObject<RUDOLuaObject>(at, false))
            call.ReportBadCast(at, static_cast<const RTTIBase*>(other)->TypeName());
    }
    if (hasUnit && unit >= RUDOMaterial::MAX_UNITS) {
        call.Return(static_cast<RUDOLuaObject*>(texture));
        return;
    }
    RUDOMaterial* m = texture ? batch.Affirm(index) : batch.At(index);
    if (m) {
        if (hasUnit) m->SetUnitTexture(unit, texture);
        else m->SetTexture(texture);
    }
    call.Return(static_cast<RUDOLuaObject*>(texture));
}

}  // namespace RUDOMaterialBatchLua

// ---------------------------------------------------------------------------
// The faces

RUDO_LUA_FACE(RUDOMaterialBatchBase) {
    face.Methods({
        /// () -> parent: RUDOMaterialBatchBase or nothing
        /// The batch this one falls back to for what its materials leave unset.
        {"getParent", "U",
         [](RUDOMaterialBatchBase& self, RUDOLuaCall& call) {
             if (RUDOMaterialBatchBase* parent = self.GetParent()) call.Return(static_cast<RUDOLuaObject*>(parent));
         }},
        /// (parent: RUDOMaterialBatchBase = nil) -> nothing
        /// A batch whose materials fill in what this batch's leave unset (its own settings win); nil or another class clears it.
        {"setParent", "U*",
         [](RUDOMaterialBatchBase& self, RUDOLuaCall& call) {
             self.SetParent(call.NextObject<RUDOMaterialBatchBase>());
         }},
    });
}

namespace {
// A batch method that forwards to its material-level body.
template <RUDOMaterialBatchLua::Body B>
void MatBatchRow(RUDOMaterialBatch& self, RUDOLuaCall& call) {
    B(self, call);
}
}  // namespace

/// local additive = RUDOMaterialBatch.new()
/// additive:setShader(1, RUDOShaderMgr.DECK2D_SHADER)   -- material 1
/// local P = RUDOGraphicsProp
/// additive:setBlendMode(1, P.GL_FUNC_ADD, P.GL_ONE, P.GL_ONE)   -- light adds up
/// -- deck:setMaterialBatch(additive) for every deck that shares it
RUDO_LUA_FACE(RUDOMaterialBatch) {
    namespace M = RUDOMaterialBatchLua;
    face.Methods({
        /// (material: integer [1-based] = 1) -> equation, source, destination: number
        /// A material's blend mode; the index wraps around the materials (4 of 3 is 1), and an empty batch returns nothing.
        {"getBlendMode", "U", &MatBatchRow<M::GetBlendMode>},
        /// (material: integer [1-based] = 1) -> r, g, b, a: boolean
        /// Which colour channels a material writes.
        {"getColorMask", "U", &MatBatchRow<M::GetColorMask>},
        /// (material: integer [1-based] = 1) -> mode: number
        /// A material's CULL_* mode.
        {"getCullMode", "U", &MatBatchRow<M::GetCullMode>},
        /// (material: integer [1-based] = 1) -> write: boolean
        /// Whether a material writes depth.
        {"getDepthMask", "U", &MatBatchRow<M::GetDepthMask>},
        /// (material: integer [1-based] = 1) -> test: number
        /// A material's DEPTH_TEST_* mode.
        {"getDepthTest", "U", &MatBatchRow<M::GetDepthTest>},
        /// (material: integer [1-based] = 1) -> enabled: boolean
        /// Whether a material draws.
        {"getDrawEnabled", "U", &MatBatchRow<M::GetDrawEnabled>},
        /// (material: integer [1-based], id: integer [1-based]) -> light: RUDOLight or nil
        /// The light a material keeps under an id; nil when no id is given.
        {"getLight", "U", &MatBatchRow<M::GetLight>},
        /// (material: integer [1-based] = 1) -> shader: RUDOShader or nothing
        /// A material's shader.
        {"getShader", "U", &MatBatchRow<M::GetShader>},
        /// (material: integer [1-based] = 1) -> writeMask, test, reference, mask, fail, depthFail, pass: number
        /// A material's stencil settings, in setStencilMode's order.
        {"getStencilMode", "U", &MatBatchRow<M::GetStencilMode>},
        /// (material: integer [1-based] = 1, unit: integer [1-based] = none) -> texture: RUDOTextureBase or nil
        /// A material's texture, or the texture of a unit (unit 1 falls back to the base texture).
        {"getTexture", "U", &MatBatchRow<M::GetTexture>},
        /// (count: integer = 0) -> nothing
        /// Replaces every material by `count` new ones with nothing set; a count over the limit is refused with a report. Setters grow the batch by themselves, so this is needed only to start afresh.
        {"reserveMaterials", "U*", &MatBatchRow<M::ReserveMaterials>},
        /// ([material: integer [1-based] = 1,] equation: number = GL_FUNC_ADD, source: number = GL_ONE, destination: number = GL_ONE_MINUS_SRC_ALPHA) -> nothing
        /// How a material's pixels mix with what is drawn (GL_* of RUDOGraphicsProp; note the equation comes first, unlike RUDODraw.setBlendMode); nil after the material clears it. A leading number is the material unless it is 0 or a GL_* value.
        {"setBlendMode", "U", &MatBatchRow<M::SetBlendMode>},
        /// ([material: integer [1-based] = 1,] r: boolean = true, g: boolean = true, b: boolean = true, a: boolean = true) -> nothing
        /// Which colour channels a material writes; with fewer than three channels given the setting is cleared. Any leading number is the material.
        {"setColorMask", "U", &MatBatchRow<M::SetColorMask>},
        /// ([material: integer [1-based] = 1,] mode: number = CULL_NONE) -> nothing
        /// Which triangle sides a material leaves out (CULL_* of RUDOGraphicsProp); nil clears the setting.
        {"setCullMode", "U", &MatBatchRow<M::SetCullMode>},
        /// ([material: integer [1-based] = 1,] write: boolean = false) -> nothing
        /// Whether a material writes depth; nil clears the setting.
        {"setDepthMask", "U", &MatBatchRow<M::SetDepthMask>},
        /// ([material: integer [1-based] = 1,] test: number = DEPTH_TEST_DISABLE) -> nothing
        /// How a material is tested against the depth buffer (DEPTH_TEST_* of RUDOGraphicsProp); nil clears the setting.
        {"setDepthTest", "U", &MatBatchRow<M::SetDepthTest>},
        /// ([material: integer [1-based] = 1,] enabled: boolean = true) -> nothing
        /// Turns a material's drawing off or on; nil clears the setting.
        {"setDrawEnabled", "U", &MatBatchRow<M::SetDrawEnabled>},
        /// (size: integer = 1) -> nothing
        /// How many consecutive deck items share one material: the item at 0-based index i uses material (i // size) mod count + 1, so with size 1 items cycle through the materials; 0 makes every item use material 1.
        {"setIndexBatchSize", "U", &MatBatchRow<M::SetIndexBatchSize>},
        /// ([material: integer [1-based] = 1, id: integer [1-based],] light: RUDOLight or nil) -> light: RUDOLight or nil
        /// Keeps a light under an id (up to 256) in a material, nil removing it; without an id nothing is stored. Returns the light.
        {"setLight", "U", &MatBatchRow<M::SetLight>},
        /// ([material: integer [1-based] = 1,] shader: RUDOShader or number) -> shader: RUDOShader or nil
        /// The shader a material draws with, or a built-in one by its RUDOShaderMgr id; nil or another class clears it. A leading number is the material only when the shader follows. Returns the shader.
        {"setShader", "U", &MatBatchRow<M::SetShader>},
        /// ([material: integer [1-based],] writeMask: number = 255, test: number = 0, reference: number = 0, mask: number = 255, fail: number = STENCIL_OP_KEEP, depthFail: number = STENCIL_OP_KEEP, pass: number = STENCIL_OP_REPLACE) -> nothing
        /// Draws a material through the stencil buffer (STENCIL_TEST_* and STENCIL_OP_* of RUDOGraphicsProp); give all seven values (material 1) or a material and seven values. A material number alone clears its setting; other forms change nothing.
        {"setStencilMode", "U", &MatBatchRow<M::SetStencilMode>},
        /// ([material: integer [1-based] = 1, unit: integer [1-based],] texture: RUDOTexture or string or RUDOImage or nil) -> texture: RUDOTextureBase or nil
        /// The texture a material draws with instead of the deck's (a file name or image makes one), or the texture of a unit (1 to 32) for a shader; nil clears it. Returns the texture.
        {"setTexture", "U", &MatBatchRow<M::SetTexture>},
    });
}

/// local normal, night = RUDOMaterialBatch.new(), RUDOMaterialBatch.new()
/// local switch = RUDOMaterialBatchSwitch.new()
/// switch:reserveSubBatches(1)
/// switch:setSubBatch(1, night, 2)   -- chosen while the switch mask shares a bit with 2
/// switch:setDefaultSubBatch(normal)
/// -- deck:setParentMaterialBatch(switch); RUDORenderMgr.setMaterialBatchSwitchMask(2) turns night on
RUDO_LUA_FACE(RUDOMaterialBatchSwitch) {
    face.Methods({
        /// (entry: integer [1-based] = 1) -> batch: RUDOMaterialBatchBase or nothing
        /// The sub-batch of an entry; nothing for an empty entry or one outside the reserved ones.
        {"getSubBatch", "U*",
         [](RUDOMaterialBatchSwitch& self, RUDOLuaCall& call) {
             const uint32_t entry = RUDOLuaU32(call, call.Position(), 1) - 1;
             if (RUDOMaterialBatchBase* sub = self.GetSubBatch(entry)) call.Return(static_cast<RUDOLuaObject*>(sub));
         }},
        /// (count: integer = 0) -> nothing
        /// Replaces every entry by `count` empty ones whose mask matches every switch mask; a count over the limit is refused with a report.
        {"reserveSubBatches", "UN",
         [](RUDOMaterialBatchSwitch& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOMaterialBatchSwitch::kMaxSubBatches, "count")) self.ReserveSubBatches(count);
         }},
        /// (entry: integer [1-based] = 1, batch: RUDOMaterialBatchBase, mask: integer = 0xFFFFFFFF) -> nothing
        /// Puts a batch and its mask into a reserved entry: the first entry whose mask shares a bit with the switch mask supplies the materials. Setting the batch an entry already holds changes nothing, its mask included; entries outside the reserved ones are ignored.
        {"setSubBatch", "UNU*",
         [](RUDOMaterialBatchSwitch& self, RUDOLuaCall& call) {
             const int at = call.Position();
             const uint32_t entry = RUDOLuaU32(call, at, 1) - 1;
             RUDOMaterialBatchBase* batch = call.GetLuaObject<RUDOMaterialBatchBase>(at + 1, true);
             self.SetSubBatch(entry, batch, RUDOLuaU32(call, at + 2, 0xFFFFFFFFu));
         }},
        /// (batch: RUDOMaterialBatchBase) -> nothing
        /// The batch used when no entry's mask matches the switch mask.
        {"setDefaultSubBatch", "UU",
         [](RUDOMaterialBatchSwitch& self, RUDOLuaCall& call) {
             self.SetDefaultSubBatch(call.NextObject<RUDOMaterialBatchBase>());
         }},
        /// (mask: integer = none) -> nothing
        /// A switch mask of this switch's own, in place of the render manager's global one (RUDORenderMgr.setMaterialBatchSwitchMask); called without a number the global mask applies again.
        {"setSwitchMask", "U*",
         [](RUDOMaterialBatchSwitch& self, RUDOLuaCall& call) {
             if (MatIsNumber(call, call.Position())) self.SetOwnSwitchMask(RUDOLuaU32(call, call.Position(), 0));
             else self.ClearOwnSwitchMask();
         }},
    });
}
