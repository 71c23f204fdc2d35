// Script face of the pulley joint: its ground anchors, lengths and ratio.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local left = world:addBody(RUDOBox2DBody.DYNAMIC, -2, 0)
/// local right = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addPulleyJoint(left, right, -2, 5, 2, 5, -2, 0, 2, 0, 1, 5, 5)
RUDO_LUA_FACE(RUDOBox2DPulleyJoint) {
    using J = RUDOBox2DPulleyJoint;
    face.Methods({
        /// () -> x: number [world units], y: number
        /// The fixed point body A's side of the rope hangs from.
        {"getGroundAnchorA", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             b2Vec2 p = j->GetGroundAnchorA();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        /// () -> x: number [world units], y: number
        /// The fixed point body B's side of the rope hangs from.
        {"getGroundAnchorB", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             b2Vec2 p = j->GetGroundAnchorB();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        /// () -> length: number [world units]
        /// The length of body A's side of the rope, as given when the joint was made.
        {"getLength1", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLengthA() / self.GetUnitsToMeters());
         }},
        /// () -> length: number [world units]
        /// The length of body B's side of the rope, as given when the joint was made.
        {"getLength2", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLengthB() / self.GetUnitsToMeters());
         }},
        /// () -> ratio: number
        /// How many times body B's side of the rope shortens as body A's lengthens.
        {"getRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetRatio());
         }},
    });
}
