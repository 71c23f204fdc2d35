// Script faces of the graphics prop base (visibility, billboard, scissor,
// UV transform, the material and render-state constants) and of the
// graphics prop, which adds nothing of its own.
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOSceneNumbers.h"

RUDO_LUA_FACE(RUDOGraphicsPropBase) {
    using T = RUDOGraphicsPropBase;
    const double debug = static_cast<double>(T::GetTypeID()) * 65536.0;
    face.Constants({
        {"DEBUG_DRAW_GFX_PROP_MASTER", debug + T::DEBUG_DRAW_GFX_PROP_MASTER},
        {"DEBUG_DRAW_PARTITION_CELLS", debug + T::DEBUG_DRAW_PARTITION_CELLS},
        {"DEBUG_DRAW_PARTITION_PADDED_CELLS", debug + T::DEBUG_DRAW_PARTITION_PADDED_CELLS},
        {"DEBUG_DRAW_AXIS", debug + T::DEBUG_DRAW_AXIS},
        {"DEBUG_DRAW_DIAGONALS", debug + T::DEBUG_DRAW_DIAGONALS},
        {"DEBUG_DRAW_MODEL_BOUNDS", debug + T::DEBUG_DRAW_MODEL_BOUNDS},
        {"DEBUG_DRAW_WORLD_BOUNDS", debug + T::DEBUG_DRAW_WORLD_BOUNDS},
        {"ATTR_SCISSOR_RECT", T::Attr(T::ATTR_SCISSOR_RECT)},
        {"ATTR_LOCAL_VISIBLE", T::Attr(T::ATTR_LOCAL_VISIBLE)},
        {"ATTR_VISIBLE", T::Attr(T::ATTR_VISIBLE)},
        {"INHERIT_VISIBLE", T::Attr(T::INHERIT_VISIBLE)},
        {"INHERIT_FRAME", T::Attr(T::INHERIT_FRAME)},
        {"FRAME_TRAIT", T::Attr(T::FRAME_TRAIT)},
        {"GL_FUNC_ADD", 0x7000000bu},
        {"GL_FUNC_SUBTRACT", 0x7000000fu},
        {"GL_FUNC_REVERSE_SUBTRACT", 0x7000000eu},
        {"GL_FUNC_MIN", 0x7000000du},
        {"GL_FUNC_MAX", 0x7000000cu},
        {"GL_ONE", 0x70000002u},
        {"GL_ZERO", 0x7000000au},
        {"GL_DST_ALPHA", 0x70000000u},
        {"GL_DST_COLOR", 0x70000001u},
        {"GL_SRC_COLOR", 0x70000009u},
        {"GL_ONE_MINUS_DST_ALPHA", 0x70000003u},
        {"GL_ONE_MINUS_DST_COLOR", 0x70000004u},
        {"GL_ONE_MINUS_SRC_ALPHA", 0x70000005u},
        {"GL_ONE_MINUS_SRC_COLOR", 0x70000006u},
        {"GL_SRC_ALPHA", 0x70000007u},
        {"GL_SRC_ALPHA_SATURATE", 0x70000008u},
        {"DEPTH_TEST_DISABLE", 0},
        {"DEPTH_TEST_NEVER", 0x70000028u},
        {"DEPTH_TEST_LESS", 0x70000024u},
        {"DEPTH_TEST_EQUAL", 0x70000023u},
        {"DEPTH_TEST_LESS_EQUAL", 0x70000025u},
        {"DEPTH_TEST_GREATER", 0x70000027u},
        {"DEPTH_TEST_NOT_EQUAL", 0x70000029u},
        {"DEPTH_TEST_GREATER_EQUAL", 0x70000026u},
        {"DEPTH_TEST_ALWAYS", 0x70000022u},
        {"STENCIL_TEST_DISABLE", 0},
        {"STENCIL_TEST_NEVER", 0x700000b7u},
        {"STENCIL_TEST_ALWAYS", 0x700000b1u},
        {"STENCIL_TEST_LESS", 0x700000b3u},
        {"STENCIL_TEST_LESS_EQUAL", 0x700000b4u},
        {"STENCIL_TEST_EQUAL", 0x700000b2u},
        {"STENCIL_TEST_NOT_EQUAL", 0x700000b8u},
        {"STENCIL_TEST_GREATER", 0x700000b6u},
        {"STENCIL_TEST_GREATER_EQUAL", 0x700000b5u},
        {"STENCIL_OP_DECR", 0x700000a9u},
        {"STENCIL_OP_DECR_WRAP", 0x700000aau},
        {"STENCIL_OP_INCR", 0x700000abu},
        {"STENCIL_OP_INCR_WRAP", 0x700000acu},
        {"STENCIL_OP_INVERT", 0x700000adu},
        {"STENCIL_OP_KEEP", 0x700000aeu},
        {"STENCIL_OP_REPLACE", 0x700000afu},
        {"STENCIL_OP_ZERO", 0x700000b0u},
        {"CULL_NONE", 0},
        {"CULL_ALL", 0x7000001fu},
        {"CULL_BACK", 0x70000020u},
        {"CULL_FRONT", 0x70000021u},
        {"BILLBOARD_NONE", T::BILLBOARD_NONE},
        {"BILLBOARD_NORMAL", T::BILLBOARD_NORMAL},
        {"BILLBOARD_ORTHO", T::BILLBOARD_ORTHO},
        {"BILLBOARD_COMPASS", T::BILLBOARD_COMPASS},
        {"BILLBOARD_COMPASS_SCALE", T::BILLBOARD_COMPASS_SCALE},
        {"BILLBOARD_SCREEN", T::BILLBOARD_SCREEN},
    });
    face.Methods({
        {"clearRenderState", "U", [](T& self, RUDOLuaCall&) { self.ClearRenderState(); }},
        {"draw", "U",
         [](T& self, RUDOLuaCall& call) {
             const int32_t subPrim = RUDOSceneToI32(call.Next(-1.0));
             if (RUDODrawableWalk::CanDraw("RUDOGraphicsProp:draw")) self.Draw(subPrim);
         }},
        {"getBillboard", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mBillboard)); }},
        {"getScissorRect", "U",
         [](T& self, RUDOLuaCall& call) { if (self.GetScissorRect()) call.Return(self.GetScissorRect()); }},
        {"isVisible", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.IsVisible()); }},
        {"setBillboard", "U",
         [](T& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TBOOLEAN)
                 self.mBillboard = call.Next(false) ? T::BILLBOARD_NORMAL : T::BILLBOARD_NONE;
             else self.mBillboard = RUDOSceneToU32(call.Next(0.0));
         }},
        {"setParent", "U", [](T& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
        {"setQueryMask", "U", [](T& self, RUDOLuaCall& call) { self.SetQueryMaskOf(RUDOSceneToU32(call.Next(0.0))); }},
        {"setScissorRect", "U",
         [](T& self, RUDOLuaCall& call) { self.SetScissorRect(call.NextObject<RUDOScissorRect>()); }},
        {"setUVTransform", "U",
         [](T& self, RUDOLuaCall& call) { self.SetUVTransform(call.NextObject<RUDOTransformBase>()); }},
        {"setVisible", "U", [](T& self, RUDOLuaCall& call) { self.SetVisible(call.Next(true)); }},
    });
}

RUDO_LUA_FACE(RUDOGraphicsProp) {}
