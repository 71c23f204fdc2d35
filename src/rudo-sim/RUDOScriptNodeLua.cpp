// The script node's face: reserving attributes, naming them, the callback.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOScriptNode.h"

/// local node = RUDOScriptNode.new()
/// node:reserveAttrs(1)
/// node:setAttrName(1, "speed")       -- node.speed reads and sets attribute 1
/// node:setCallback(function(node)
///     -- runs when the node updates, after a linked attribute changed
/// end)
RUDO_LUA_FACE(RUDOScriptNode) {
    face.Methods({
        /// (count: number = 0) -> nothing
        /// Gives the node `count` numeric attributes (all 0, unnamed) for links; earlier values and names are dropped, a count out of range is refused.
        {"reserveAttrs", "UN",
         [](RUDOScriptNode& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOScriptNode::kMaxAttrs, "count")) self.ReserveAttrs(count);
         }},
        /// (index: number = 1, name: string = none) -> nothing
        /// Makes attribute `index` (1-based) the node's field of that name (node.speed = 5 sets it), or an anonymous value with no name.
        {"setAttrName", "U**",
         [](RUDOScriptNode& self, RUDOLuaCall& call) {
             uint32_t index = call.Next(1u);
             const char* name = call.Next<const char*>(nullptr);
             if (index >= 1) self.SetAttrName(index - 1, name);
         }},
        /// (fn: function or nil) -> nothing
        /// Called as fn(node) whenever the node updates (after a linked attribute changed); anything but a function removes it.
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
