// Script face of the rope joint: its maximum length and whether it is taut.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addRopeJoint(ground, wheel, 3)   -- at most 3 apart
RUDO_LUA_FACE(RUDOBox2DRopeJoint) {
    using J = RUDOBox2DRopeJoint;
    face.Methods({
        /// () -> state: number
        /// 2 when the rope is pulled longer than its maximum length (taut), else 0.
        {"getLimitState", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.GetLimitState());
         }},
        /// () -> length: number [world units]
        /// The rope's maximum length.
        {"getMaxLength", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMaxLength() / self.GetUnitsToMeters());
         }},
        /// (length: number [world units] = 0) -> nothing
        /// Sets the rope's maximum length. Without a number the length is 0: the rope pulls its two anchors together.
        {"setMaxLength", "U*",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             float length = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckFinite(call, "setMaxLength", length)) self.SetMaxLength(length);
         }},
    });
}
