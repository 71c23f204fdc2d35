// The script node's face: reserving attributes, naming them, the callback.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOScriptNode.h"

RUDO_LUA_FACE(RUDOScriptNode) {
    face.Methods({
        {"reserveAttrs", "UN",
         [](RUDOScriptNode& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOScriptNode::kMaxAttrs, "count")) self.ReserveAttrs(count);
         }},
        {"setAttrName", "U**",
         [](RUDOScriptNode& self, RUDOLuaCall& call) {
             uint32_t index = call.Next(1u);
             const char* name = call.Next<const char*>(nullptr);
             if (index >= 1) self.SetAttrName(index - 1, name);
         }},
        {"setCallback", "U*",
         [](RUDOScriptNode& self, RUDOLuaCall& call) {
             if (lua_isfunction(call, call.Position())) {
                 self.mCallback.SetRef(&self, call, call.Position());
             } else {
                 self.mCallback.Clear();
             }
         }},
    });
}
