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
        /// Debug-lines style id: everything drawn for graphics props.
        {"DEBUG_DRAW_GFX_PROP_MASTER", debug + T::DEBUG_DRAW_GFX_PROP_MASTER},
        /// Debug-lines style id: the partition cells a prop is in.
        {"DEBUG_DRAW_PARTITION_CELLS", debug + T::DEBUG_DRAW_PARTITION_CELLS},
        /// Debug-lines style id: the padded partition cells.
        {"DEBUG_DRAW_PARTITION_PADDED_CELLS", debug + T::DEBUG_DRAW_PARTITION_PADDED_CELLS},
        /// Debug-lines style id: a prop's x and y axes.
        {"DEBUG_DRAW_AXIS", debug + T::DEBUG_DRAW_AXIS},
        /// Debug-lines style id: the diagonals of a prop's bounds.
        {"DEBUG_DRAW_DIAGONALS", debug + T::DEBUG_DRAW_DIAGONALS},
        /// Debug-lines style id: a prop's bounds in its own space.
        {"DEBUG_DRAW_MODEL_BOUNDS", debug + T::DEBUG_DRAW_MODEL_BOUNDS},
        /// Debug-lines style id: a prop's bounds in the world.
        {"DEBUG_DRAW_WORLD_BOUNDS", debug + T::DEBUG_DRAW_WORLD_BOUNDS},
        /// Attribute id of the scissor rectangle the prop is clipped to.
        {"ATTR_SCISSOR_RECT", T::Attr(T::ATTR_SCISSOR_RECT)},
        /// Attribute id of the prop's own visibility (setVisible).
        {"ATTR_LOCAL_VISIBLE", T::Attr(T::ATTR_LOCAL_VISIBLE)},
        /// Attribute id of the visibility the prop is drawn with, after its parent's.
        {"ATTR_VISIBLE", T::Attr(T::ATTR_VISIBLE)},
        /// Attribute id for hiding the prop with its parent.
        {"INHERIT_VISIBLE", T::Attr(T::INHERIT_VISIBLE)},
        /// Attribute id for taking a parent's frame (a layout's rectangle).
        {"INHERIT_FRAME", T::Attr(T::INHERIT_FRAME)},
        /// Attribute id of the prop's frame, for linking.
        {"FRAME_TRAIT", T::Attr(T::FRAME_TRAIT)},
        /// Blend equation: source plus destination (the usual one).
        {"GL_FUNC_ADD", 0x7000000bu},
        /// Blend equation: source minus destination.
        {"GL_FUNC_SUBTRACT", 0x7000000fu},
        /// Blend equation: destination minus source.
        {"GL_FUNC_REVERSE_SUBTRACT", 0x7000000eu},
        /// Blend equation: the smaller of source and destination.
        {"GL_FUNC_MIN", 0x7000000du},
        /// Blend equation: the larger of source and destination.
        {"GL_FUNC_MAX", 0x7000000cu},
        /// Blend factor 1.
        {"GL_ONE", 0x70000002u},
        /// Blend factor 0.
        {"GL_ZERO", 0x7000000au},
        /// Blend factor: the alpha already on screen.
        {"GL_DST_ALPHA", 0x70000000u},
        /// Blend factor: the colour already on screen.
        {"GL_DST_COLOR", 0x70000001u},
        /// Blend factor: the drawn colour.
        {"GL_SRC_COLOR", 0x70000009u},
        /// Blend factor: 1 minus the alpha on screen.
        {"GL_ONE_MINUS_DST_ALPHA", 0x70000003u},
        /// Blend factor: 1 minus the colour on screen.
        {"GL_ONE_MINUS_DST_COLOR", 0x70000004u},
        /// Blend factor: 1 minus the drawn alpha (for ordinary transparency).
        {"GL_ONE_MINUS_SRC_ALPHA", 0x70000005u},
        /// Blend factor: 1 minus the drawn colour.
        {"GL_ONE_MINUS_SRC_COLOR", 0x70000006u},
        /// Blend factor: the drawn alpha.
        {"GL_SRC_ALPHA", 0x70000007u},
        /// Blend factor: the smaller of the drawn alpha and 1 minus the alpha on screen.
        {"GL_SRC_ALPHA_SATURATE", 0x70000008u},
        /// No depth test: the prop draws over what is there.
        {"DEPTH_TEST_DISABLE", 0},
        /// Depth test that never passes.
        {"DEPTH_TEST_NEVER", 0x70000028u},
        /// Depth test: draws where nearer than what is there.
        {"DEPTH_TEST_LESS", 0x70000024u},
        /// Depth test: draws where at the same depth.
        {"DEPTH_TEST_EQUAL", 0x70000023u},
        /// Depth test: draws where nearer or at the same depth.
        {"DEPTH_TEST_LESS_EQUAL", 0x70000025u},
        /// Depth test: draws where farther.
        {"DEPTH_TEST_GREATER", 0x70000027u},
        /// Depth test: draws where at another depth.
        {"DEPTH_TEST_NOT_EQUAL", 0x70000029u},
        /// Depth test: draws where farther or at the same depth.
        {"DEPTH_TEST_GREATER_EQUAL", 0x70000026u},
        /// Depth test that always passes (and writes depth).
        {"DEPTH_TEST_ALWAYS", 0x70000022u},
        /// No stencil test.
        {"STENCIL_TEST_DISABLE", 0},
        /// Stencil test that never passes.
        {"STENCIL_TEST_NEVER", 0x700000b7u},
        /// Stencil test that always passes.
        {"STENCIL_TEST_ALWAYS", 0x700000b1u},
        /// Stencil test: passes where the reference is less than the stored value.
        {"STENCIL_TEST_LESS", 0x700000b3u},
        /// Stencil test: passes where the reference is less or equal.
        {"STENCIL_TEST_LESS_EQUAL", 0x700000b4u},
        /// Stencil test: passes where the reference equals the stored value (draw inside a mask).
        {"STENCIL_TEST_EQUAL", 0x700000b2u},
        /// Stencil test: passes where they differ (draw outside a mask).
        {"STENCIL_TEST_NOT_EQUAL", 0x700000b8u},
        /// Stencil test: passes where the reference is greater.
        {"STENCIL_TEST_GREATER", 0x700000b6u},
        /// Stencil test: passes where the reference is greater or equal.
        {"STENCIL_TEST_GREATER_EQUAL", 0x700000b5u},
        /// Stencil operation: decrease the stored value, stopping at 0.
        {"STENCIL_OP_DECR", 0x700000a9u},
        /// Stencil operation: decrease the stored value, wrapping around.
        {"STENCIL_OP_DECR_WRAP", 0x700000aau},
        /// Stencil operation: increase the stored value, stopping at the top.
        {"STENCIL_OP_INCR", 0x700000abu},
        /// Stencil operation: increase the stored value, wrapping around.
        {"STENCIL_OP_INCR_WRAP", 0x700000acu},
        /// Stencil operation: invert the stored bits.
        {"STENCIL_OP_INVERT", 0x700000adu},
        /// Stencil operation: keep the stored value.
        {"STENCIL_OP_KEEP", 0x700000aeu},
        /// Stencil operation: store the reference (how a mask is written).
        {"STENCIL_OP_REPLACE", 0x700000afu},
        /// Stencil operation: store 0.
        {"STENCIL_OP_ZERO", 0x700000b0u},
        /// Face culling off: both sides draw (what 2D games want).
        {"CULL_NONE", 0},
        /// Culls every triangle.
        {"CULL_ALL", 0x7000001fu},
        /// Culls triangles seen from behind.
        {"CULL_BACK", 0x70000020u},
        /// Culls triangles seen from the front.
        {"CULL_FRONT", 0x70000021u},
        /// The prop turns as its transform says.
        {"BILLBOARD_NONE", T::BILLBOARD_NONE},
        /// The prop always faces the camera.
        {"BILLBOARD_NORMAL", T::BILLBOARD_NORMAL},
        /// The prop faces the camera, drawn without perspective.
        {"BILLBOARD_ORTHO", T::BILLBOARD_ORTHO},
        /// The prop faces the camera about its up axis only.
        {"BILLBOARD_COMPASS", T::BILLBOARD_COMPASS},
        /// As BILLBOARD_COMPASS, its size kept on screen.
        {"BILLBOARD_COMPASS_SCALE", T::BILLBOARD_COMPASS_SCALE},
        /// The prop is placed and sized in screen space.
        {"BILLBOARD_SCREEN", T::BILLBOARD_SCREEN},
    });
    face.Methods({
        /// () -> nothing
        /// Drops the prop's own render settings (blend mode, shader, depth and the like), so its deck's or layer's apply.
        {"clearRenderState", "U", [](T& self, RUDOLuaCall&) { self.ClearRenderState(); }},
        /// (item: number = -1) -> nothing
        /// Draws the prop now; only inside a render function or a draw callback (elsewhere it reports and draws nothing). item picks one part of the deck; -1 draws all.
        {"draw", "U*",
         [](T& self, RUDOLuaCall& call) {
             const int32_t subPrim = RUDOSceneToI32(call.Next(-1.0));
             if (RUDODrawableWalk::CanDraw("RUDOGraphicsProp:draw")) self.Draw(subPrim);
         }},
        /// () -> mode: number
        /// The prop's BILLBOARD_* mode.
        {"getBillboard", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mBillboard)); }},
        /// () -> rect: RUDOScissorRect or nothing
        /// The scissor rectangle the prop is clipped to.
        {"getScissorRect", "U",
         [](T& self, RUDOLuaCall& call) { if (self.GetScissorRect()) call.Return(self.GetScissorRect()); }},
        /// () -> visible: boolean
        /// Whether the prop is drawn: its own setting and its parent's.
        {"isVisible", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.IsVisible()); }},
        /// (mode: number or boolean = BILLBOARD_NONE) -> nothing
        /// Makes the prop face the camera: a BILLBOARD_* mode, or true for BILLBOARD_NORMAL and false for none.
        {"setBillboard", "U*",
         [](T& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TBOOLEAN)
                 self.mBillboard = call.Next(false) ? T::BILLBOARD_NORMAL : T::BILLBOARD_NONE;
             else self.mBillboard = RUDOSceneToU32(call.Next(0.0));
         }},
        /// (parent: RUDONode = nil) -> nothing
        /// Makes the prop follow the parent in place, colour and visibility; nil lets it go.
        {"setParent", "U*", [](T& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
        /// (mask: number = 0) -> nothing
        /// The bits partition queries match against.
        {"setQueryMask", "U*", [](T& self, RUDOLuaCall& call) { self.SetQueryMaskOf(RUDOSceneToU32(call.Next(0.0))); }},
        /// (rect: RUDOScissorRect = nil) -> nothing
        /// Clips the prop to a scissor rectangle; nil draws it whole.
        {"setScissorRect", "U*",
         [](T& self, RUDOLuaCall& call) { self.SetScissorRect(call.NextObject<RUDOScissorRect>()); }},
        /// (transform: RUDOTransformBase = nil) -> nothing
        /// Moves, turns or scales the texture coordinates by a transform (a scrolling texture); nil for none.
        {"setUVTransform", "U*",
         [](T& self, RUDOLuaCall& call) { self.SetUVTransform(call.NextObject<RUDOTransformBase>()); }},
        /// (visible: boolean = true) -> nothing
        /// Shows or hides the prop (and the props that inherit its visibility).
        {"setVisible", "U*", [](T& self, RUDOLuaCall& call) { self.SetVisible(call.Next(true)); }},
    });
}

/// local deck = RUDOSpriteDeck2D.new()
/// deck:setRect(-8, -8, 8, 8)
/// local prop = RUDOGraphicsProp.new()
/// prop:setDeck(deck)
/// prop:setLoc(10, 20)
/// prop:setRot(0, 0, 45)   -- a 2D turn is about z
/// -- prop:setPartition(layer:getLayerPartition()) puts it in a layer
RUDO_LUA_FACE(RUDOGraphicsProp) {}
