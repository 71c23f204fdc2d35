// Script face of the weld joint: its angular spring.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DWeldJoint) {
    using J = RUDOBox2DWeldJoint;
    face.Methods({
        {"getDampingRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mDampingRatio);
         }},
        {"getFrequency", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mFrequency);
         }},
        {"setDampingRatio", "U",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, true, "setDampingRatio"); }},
        {"setFrequency", "U",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, false, "setFrequency"); }},
    });
}
