// Script face of animations (after the timer's methods and constants).
#include "rudo-anim/RUDOAnim.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

/// local prop = RUDOGraphicsProp.new()
/// local curve = RUDOAnimCurve.new()
/// curve:reserveKeys(2)
/// curve:setKey(1, 0, 0, RUDOEaseType.LINEAR)
/// curve:setKey(2, 2, 100)            -- 100 at 2 seconds
/// local anim = RUDOAnim.new()
/// anim:reserveLinks(1)
/// anim:setLink(1, curve, prop, RUDOTransform.ATTR_X_LOC)   -- the prop's x follows the curve
/// anim:start()                       -- plays getLength() seconds: 2
RUDO_LUA_FACE(RUDOAnim) {
    face.Methods({
        /// (t0: number = 0, t1: number = t0) -> nothing
        /// Poses the linked attributes as at time t1 (relative links add their change from t0 to t1) without running
        /// the timer.
        {"apply", "U**",
         [](RUDOAnim& self, RUDOLuaCall& call) {
             float t0 = call.Next(0.0f);
             float t1 = call.Next(t0);
             self.Apply(t0, t1);
         }},
        /// () -> seconds: number
        /// The length of the longest linked curve; the timer plays this long.
        {"getLength", "U", [](RUDOAnim& self, RUDOLuaCall& call) { call.Return(self.mLength); }},
        /// (count: number = 0) -> nothing
        /// Makes this many empty links (1 to count), dropping those set; a count beyond the limit is refused with an
        /// error.
        {"reserveLinks", "UN",
         [](RUDOAnim& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOAnim::kMaxLinks, "count")) self.ReserveLinks(count);
         }},
        /// (index: number = 1, curve: RUDOAnimCurveBase, target: RUDONode, attr: number = 0, relative: boolean = false) -> nothing
        /// Link n (1-based) plays the curve onto the target's attribute (an ATTR_* id): setting it, or with relative
        /// adding the curve's change to what the attribute has. Without a target, or when the target has no such
        /// attribute, nothing changes. Start the animation (a timer) to play it.
        {"setLink", "UNUUN*",
         [](RUDOAnim& self, RUDOLuaCall& call) {
             uint64_t index = ZeroBased(call.Next(1.0));
             // The target first: without one nothing is read further.
             RUDONode* target = call.IsType(4, LUA_TUSERDATA) ? call.GetLuaObject<RUDONode>(4, true) : nullptr;
             if (!target) return;
             auto* curve = call.IsType(3, LUA_TUSERDATA) ? call.GetLuaObject<RUDOAnimCurveBase>(3, true) : nullptr;
             call.Skip(2);
             uint32_t attrID = Bits32(call.Next(0.0));
             bool relative = call.Next(false);
             self.SetLink(Index32(index), curve, target, attrID, relative);
         }},
    });
}
