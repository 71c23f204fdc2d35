// Script face of the pulley joint: its ground anchors, lengths and ratio.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DPulleyJoint) {
    using J = RUDOBox2DPulleyJoint;
    face.Methods({
        {"getGroundAnchorA", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             b2Vec2 p = j->GetGroundAnchorA();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        {"getGroundAnchorB", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             b2Vec2 p = j->GetGroundAnchorB();
             float u = self.GetUnitsToMeters();
             call.Return(p.x / u, p.y / u);
         }},
        {"getLength1", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLengthA() / self.GetUnitsToMeters());
         }},
        {"getLength2", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetLengthB() / self.GetUnitsToMeters());
         }},
        {"getRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetRatio());
         }},
    });
}
