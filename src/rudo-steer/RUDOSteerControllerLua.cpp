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
        /// () -> root: RUDOSteerBehaviourRoot
        /// The group at the top of this controller's behaviour tree (made on first use); its children steer the body every simulation step.
        {"getRoot", "U",
         [](C& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.AffirmRoot())); }},
        /// () -> limiter: RUDOSteerLimiter
        /// The limits behaviours steer within (a default one, made on first use: speed 100, acceleration 10).
        {"getLimiter", "U",
         [](C& self, RUDOLuaCall& call) { call.Return(static_cast<RUDOLuaObject*>(self.GetLimiter())); }},
        /// (limiter: RUDOSteerLimiter) -> nothing
        /// Uses this limiter (one limiter may serve many controllers); anything else changes nothing.
        {"setLimiter", "U*",
         [](C& self, RUDOLuaCall& call) { self.SetLimiter(call.NextObject<RUDOSteerLimiter>(false)); }},
        /// (behaviour: RUDOSteerBehaviour, weight: number = its weight) -> nothing
        /// Adds the behaviour to the root's children (the weight is stored even when it is there already); a behaviour already in another group stays there.
        {"pushBehaviour", "UU*",
         [](C& self, RUDOLuaCall& call) {
             // The root only for a behaviour: another argument makes none.
             if (call.IsType(2, LUA_TUSERDATA) && call.GetLuaObject<RUDOSteerBehaviour>(2, false))
                 RUDOSteerPushBehaviour(*self.AffirmRoot(), call);
         }},
        /// (behaviour: RUDOSteerBehaviour) -> nothing
        /// Takes the behaviour out of the root's children.
        {"removeBehaviour", "UU",
         [](C& self, RUDOLuaCall& call) {
             if (RUDOSteerBehaviour* behaviour = call.NextObject<RUDOSteerBehaviour>(false))
                 self.AffirmRoot()->RemoveBehaviour(behaviour);
         }},
        /// () -> nothing
        /// Removes every behaviour from the tree, groups emptied too.
        {"clearBehaviours", "U", [](C& self, RUDOLuaCall& call) { self.AffirmRoot()->ClearBehaviours(true); }},
        /// () -> radius: number [world units]
        /// The body's size that proximities and avoidance read.
        {"getRadius", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetRadius()); }},
        /// (radius: number [world units] = 10) -> nothing
        /// The body's size that proximities and avoidance read (1 before any call).
        {"setRadius", "UN", [](C& self, RUDOLuaCall& call) { self.SetRadius(call.Next(10.0f)); }},
        /// () -> x, y, z: number [world units]
        /// Where the driven body is (a prop's world location for a prop controller).
        {"getLoc", "U", [](C& self, RUDOLuaCall& call) { ReturnVecSteer(call, self.GetLoc()); }},
        /// () -> degrees: number
        /// The driven body's turn about z.
        {"getRot", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetRot()); }},
        /// () -> x, y, z: number [world units per second]
        /// The body's velocity.
        {"getLinearVelocity", "U", [](C& self, RUDOLuaCall& call) { ReturnVecSteer(call, self.GetLinearVelocity()); }},
        /// () -> speed: number [degrees per second]
        /// The body's turning rate, counter-clockwise positive.
        {"getAngularVelocity", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetAngularVelocity()); }},
        /// (x: number [world units per second] = 0, y: number = 0, z: number = 0) -> nothing
        /// Sets the body's velocity now (steering changes it from the next step); a prop controller ignores it.
        {"setLinearVelocity", "UNNN",
         [](C& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.SetLinearVelocity(JBMetaVec3D<float>{x, y, z});
         }},
        /// (speed: number [degrees per second] = 0) -> nothing
        /// Sets the body's turning rate now; a prop controller ignores it (it never turns its prop).
        {"setAngularVelocity", "UN", [](C& self, RUDOLuaCall& call) { self.SetAngularVelocity(call.Next(0.0f)); }},
        /// () -> speed: number [world units per second]
        /// The length of the body's velocity.
        {"getLinearSpeed", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetLinearSpeed()); }},
        /// () -> speed: number [degrees per second]
        /// The size of the body's turning rate, without its sign.
        {"getAngularSpeed", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetAngularSpeed()); }},
        /// () -> x, y, z: number [world units per second²]
        /// The linear acceleration the tree gave at the last step.
        {"getLinearAcceleration", "U",
         [](C& self, RUDOLuaCall& call) { ReturnVecSteer(call, self.GetLinearAcceleration()); }},
        /// () -> value: number [degrees per second²]
        /// The angular acceleration the tree gave at the last step.
        {"getAngularAcceleration", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.GetAngularAcceleration()); }},
    });
}
