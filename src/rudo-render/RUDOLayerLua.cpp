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

RUDO_LUA_FACE(RUDOLayer) {
    face.Constants({{"CLEAR_NEVER", RUDOLayer::CLEAR_NEVER},
                    {"CLEAR_ALWAYS", RUDOLayer::CLEAR_ALWAYS},
                    {"CLEAR_ON_BUFFER_FLAG", RUDOLayer::CLEAR_ON_BUFFER_FLAG},
                    {"CLEAR_ONCE", RUDOLayer::CLEAR_ONCE},
                    {"CLEAR_ONCE_DOUBLE", RUDOLayer::CLEAR_ONCE_DOUBLE},
                    {"CLEAR_ONCE_TRIPLE", RUDOLayer::CLEAR_ONCE_TRIPLE}});
    face.Methods({
        {"draw", "U", [](RUDOLayer& self, RUDOLuaCall& call) { self.Draw(-1); }},
        {"getClearMode", "U", [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(self.mClearMode); }},
        {"getFrameBuffer", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mFrameBuffer.Get())); }},
        {"getMaterialBatch", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mMaterialBatch.Get()));
         }},
        {"getScissorRect", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.mScissorRect.Get())); }},
        {"isEnabled", "U", [](RUDOLayer& self, RUDOLuaCall& call) { call.Return(self.mEnabled); }},
        {"pushRenderPass", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->PushRenderPass(&self);
         }},
        {"setClearColor", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             int top = lua_gettop(call);
             RUDOColor* node = call.IsType(2, LUA_TUSERDATA) ? call.GetLuaObject<RUDOColor>(2, true) : nullptr;
             if (node) {
                 if (self.mClearColorNode.Get() != node) self.mClearColorNode.Set(&self, node);
                 self.mClearFlags |= 1u;
                 return;
             }
             self.mClearFlags &= ~1u;
             self.mClearColorNode.Set(&self, nullptr);
             if (top > 1) {
                 JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
                 self.mClearColor = JBColor::PackRGBA(c.mR, c.mG, c.mB, c.mA);
                 self.mClearFlags |= 1u;
             }
         }},
        {"setClearDepth", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             if (call.Next(false))
                 self.mClearFlags |= 2u;
             else
                 self.mClearFlags &= ~2u;
         }},
        {"setClearMode", "U", [](RUDOLayer& self, RUDOLuaCall& call) { self.mClearMode = call.Next(2u); }},
        {"setClearStencil", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             if (call.Next(false))
                 self.mClearFlags |= 4u;
             else
                 self.mClearFlags &= ~4u;
         }},
        {"setEnabled", "U", [](RUDOLayer& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
        {"setFrameBuffer", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) { self.mFrameBuffer.Set(&self, call.NextObject<RUDOFrameBuffer>()); }},
        {"setMaterialBatch", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) {
             self.mMaterialBatch.Set(&self, call.NextObject<RUDOMaterialBatch>());
         }},
        {"setScissorRect", "U",
         [](RUDOLayer& self, RUDOLuaCall& call) { self.mScissorRect.Set(&self, call.NextObject<RUDOScissorRect>()); }},
    });
}

RUDO_LUA_FACE(RUDOTableLayer) {
    face.Methods({
        {"getRenderTable", "U",
         [](RUDOTableLayer& self, RUDOLuaCall& call) {
             if (!self.mRenderTable.PushRef(call)) {
                 lua_settop(call, 1);
                 lua_pushnil(call);
             }
             call.Returned(1);
         }},
        {"setRenderTable", "U",
         [](RUDOTableLayer& self, RUDOLuaCall& call) {
             if (lua_isnoneornil(call, 2))
                 self.mRenderTable.Clear();
             else
                 self.mRenderTable.SetRef(&self, call, 2);
         }},
    });
}
