// Script face of the steering controller: its tree, its limiter, and the
// body it drives as the virtual getters and setters report and change it.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"

RUDOSteerBehaviour* RUDOSteerPushBehaviour(RUDOSteerBehaviourGroup& group, RUDOLuaCall& call);

namespace {

void ReturnVecSteer(RUDOLuaCall& call, const JBMetaVec3D<float>& v) { call.Return(v.x, v.y, v.z); }

}  // namespace

RUDO_LUA_FACE(RUDOSteerController) {
    using C = RUDOSteerController;
    face.Methods({
        {"getRoot", "U",
         [](C& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.AffirmRoot())); }},
        {"getLimiter", "U",
         [](C& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetLimiter())); }},
        {"setLimiter", "U*",
         [](C& self, RUDOLuaCall& call) { self.SetLimiter(call.NextObject<RUDOSteerLimiter>(false)); }},
        {"pushBehaviour", "UU*",
         [](C& self, RUDOLuaCall& call) {
             // The root only for a behaviour: another argument makes none.
             if (call.IsType(2, LUA_TUSERDATA) && call.GetLuaObject<RUDOSteerBehaviour>(2, false))
                 RUDOSteerPushBehaviour(*self.AffirmRoot(), call);
         }},
        {"removeBehaviour", "UU",
         [](C& self, RUDOLuaCall& call) {
             if (RUDOSteerBehaviour* behaviour = call.NextObject<RUDOSteerBehaviour>(false))
                 self.AffirmRoot()->RemoveBehaviour(behaviour);
         }},
        {"clearBehaviours", "U", [](C& self, RUDOLuaCall& call) { self.AffirmRoot()->ClearBehaviours(true); }},
        {"getRadius", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetRadius()); }},
        {"setRadius", "UN", [](C& self, RUDOLuaCall& call) { self.SetRadius(call.Next(10.0f)); }},
        {"getLoc", "U", [](C& self, RUDOLuaCall& call) { ReturnVecSteer(call, self.GetLoc()); }},
        {"getRot", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetRot()); }},
        {"getLinearVelocity", "U", [](C& self, RUDOLuaCall& call) { ReturnVecSteer(call, self.GetLinearVelocity()); }},
        {"getAngularVelocity", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetAngularVelocity()); }},
        {"setLinearVelocity", "UNNN",
         [](C& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.SetLinearVelocity(JBMetaVec3D<float>{x, y, z});
         }},
        {"setAngularVelocity", "UN", [](C& self, RUDOLuaCall& call) { self.SetAngularVelocity(call.Next(0.0f)); }},
        {"getLinearSpeed", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetLinearSpeed()); }},
        {"getAngularSpeed", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetAngularSpeed()); }},
        {"getLinearAcceleration", "U",
         [](C& self, RUDOLuaCall& call) { ReturnVecSteer(call, self.GetLinearAcceleration()); }},
        {"getAngularAcceleration", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetAngularAcceleration()); }},
    });
}
