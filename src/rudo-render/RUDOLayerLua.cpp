// The script faces of the plain layer and the table layer: clear settings,
// the frame buffer, material batch and scissor rectangle of the pass, the
// render table of a table layer.
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-sim/RUDOColor.h"

#include "jb-math/JBColor.h"

/// local background = RUDOLayer.new()
/// background:setClearColor(0.1, 0.1, 0.3, 1)   -- clears the window to dark blue
/// -- RUDORenderMgr.setRender({ background, layer })
RUDO_LUA_FACE(RUDOLayer) {
    face.Constants({
        /// The layer never clears.
        {"CLEAR_NEVER", RUDOLayer::CLEAR_NEVER},
        /// The layer clears every time it draws.
        {"CLEAR_ALWAYS", RUDOLayer::CLEAR_ALWAYS},
        /// The layer clears when its frame buffer asks for it (the default; the window clears every frame).
        {"CLEAR_ON_BUFFER_FLAG", RUDOLayer::CLEAR_ON_BUFFER_FLAG},
        /// The layer clears the first time it draws only.
        {"CLEAR_ONCE", RUDOLayer::CLEAR_ONCE},
        /// The layer clears the first two times it draws (double buffering).
        {"CLEAR_ONCE_DOUBLE", RUDOLayer::CLEAR_ONCE_DOUBLE},
        /// The layer clears the first three times it draws (triple buffering).
        {"CLEAR_ONCE_TRIPLE", RUDOLayer::CLEAR_ONCE_TRIPLE},
    });
    face.Methods({
        /// () -> nothing
        /// Draws the layer now (from a render function or another layer's table); normally the render table draws it.
        {"draw", "U", [](RUDOLayer& self, RUDOLuaCall& call) { self.Draw(-1); }},
        /// () -> mode: number
        /// When the layer clears (a CLEAR_* value).
        {"getClearMode", "U", [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(self.mClearMode); }},
        /// () -> buffer: RUDOFrameBuffer or nothing
        /// The frame buffer the layer draws into; nothing means the window.
        {"getFrameBuffer", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mFrameBuffer.Get())); }},
        /// () -> batch: RUDOMaterialBatch or nothing
        /// The material batch the layer's draws start from.
        {"getMaterialBatch", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mMaterialBatch.Get()));
         }},
        /// () -> rect: RUDOScissorRect or nothing
        /// The scissor rectangle the layer is clipped to.
        {"getScissorRect", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mScissorRect.Get())); }},
        /// () -> enabled: boolean
        /// Whether the layer draws when rendered.
        {"isEnabled", "U", [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(self.mEnabled); }},
        /// () -> nothing
        /// Adds the layer to the render manager's passes for this frame, after the render table.
        {"pushRenderPass", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->PushRenderPass(&self);
         }},
        /// (r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 1) or (color: RUDOColor) -> nothing
        /// Clears the layer's area to this colour before it draws (or to a colour node's, which can be animated); called with nothing, the layer clears no colour.
        {"setClearColor", "U****",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             const int top = lua_gettop(call);
             if (RUDOColor* node = call.IsType(2, LUA_TUSERDATA) ? call.GetLuaObject<RUDOColor>(2, true) : nullptr)
                 return self.SetClearColorNode(node);
             const JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
             self.SetClearColor(top > 1 ? &c : nullptr);
         }},
        /// (clear: boolean = false) -> nothing
        /// Whether the layer clears the depth buffer before it draws (for 3D props with a depth test).
        {"setClearDepth", "U*",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             if (call.Next(false))
                 self.mClearFlags |= 2u;
             else
                 self.mClearFlags &= ~2u;
         }},
        /// (mode: number = CLEAR_ON_BUFFER_FLAG) -> nothing
        /// When the clearing happens: CLEAR_ALWAYS, CLEAR_NEVER, once, or as the frame buffer says.
        {"setClearMode", "U*", [](RUDOLayer& self, RUDOLuaCall& call) { self.mClearMode = call.Next(2u); }},
        /// (clear: boolean = false) -> nothing
        /// Whether the layer clears the stencil buffer before it draws.
        {"setClearStencil", "U*",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             if (call.Next(false))
                 self.mClearFlags |= 4u;
             else
                 self.mClearFlags &= ~4u;
         }},
        /// (enabled: boolean = true) -> nothing
        /// Turns the layer's drawing on or off without taking it out of the render table.
        {"setEnabled", "U*", [](RUDOLayer& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
        /// (buffer: RUDOFrameBuffer = nil) -> nothing
        /// Draws the layer into a frame buffer (render to texture) instead of the window; nil for the window.
        {"setFrameBuffer", "U*",
         [](RUDOLayer& self, RUDOLuaCall& call) { self.mFrameBuffer.Set(&self, call.NextObject<RUDOFrameBuffer>()); }},
        /// (batch: RUDOMaterialBatch = nil) -> nothing
        /// A material batch (shader, texture, blend mode) for the layer's draws to start from.
        {"setMaterialBatch", "U*",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             self.mMaterialBatch.Set(&self, call.NextObject<RUDOMaterialBatch>());
         }},
        /// (rect: RUDOScissorRect = nil) -> nothing
        /// Clips everything the layer draws to a scissor rectangle; nil for none.
        {"setScissorRect", "U*",
         [](RUDOLayer& self, RUDOLuaCall& call) { self.mScissorRect.Set(&self, call.NextObject<RUDOScissorRect>()); }},
    });
}

/// local target = RUDOFrameBufferTexture.new()
/// target:init(128, 128)                        -- pixels
/// local pass = RUDOTableLayer.new()
/// pass:setFrameBuffer(target)                  -- draws into the texture instead of the window
/// pass:setRenderTable({ RUDOLayer.new() })     -- layers, props and functions, in order
RUDO_LUA_FACE(RUDOTableLayer) {
    face.Methods({
        /// () -> table or nil
        /// The table of things the layer draws, in order.
        {"getRenderTable", "U",
         [](RUDOTableLayer& self, RUDOLuaCall& call) {
             if (!self.mRenderTable.PushRef(call)) {
                 lua_settop(call, 1);
                 lua_pushnil(call);
             }
             call.Returned(1);
         }},
        /// (table: table = nil) -> nothing
        /// What the layer draws: a table of layers, props and functions, drawn in order (nested tables too); nil for nothing.
        {"setRenderTable", "U*",
         [](RUDOTableLayer& self, RUDOLuaCall& call) {
             if (lua_isnoneornil(call, 2))
                 self.mRenderTable.Clear();
             else
                 self.mRenderTable.SetRef(&self, call, 2);
         }},
    });
}
