// Script face of the distance joint: its length and spring.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addDistanceJoint(ground, wheel, 0, 0, 2, 0)   -- keeps the anchors 2 apart
RUDO_LUA_FACE(RUDOBox2DDistanceJoint) {
    using J = RUDOBox2DDistanceJoint;
    RUDOBox2DSpringRows(face);
    face.Methods({
        /// () -> length: number [world units]
        /// The distance the joint keeps between its anchors.
        {"getLength", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLength() / self.GetUnitsToMeters());
         }},
        /// (length: number [world units] = 0) -> nothing
        /// Sets the distance the joint keeps between its anchors.
        {"setLength", "U*",
         [](J& self, RUDOLuaCall& call) {
             if (!RUDOBox2DNeedJoint(self, call)) return;
             float length = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckFinite(call, "setLength", length)) self.SetLength(length);
         }},
    });
}
