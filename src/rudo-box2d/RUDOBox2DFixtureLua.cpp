// Script face of the physics fixture (density, friction, restitution,
// sensor flag, filter, collision handler), and the handler's Lua call.
#include <cmath>

#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DReportFace.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"

void RUDOBox2DFixture::CallHandler(uint32_t phase, RUDOBox2DFixture* other, RUDOBox2DArbiter* arbiter) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mCollisionHandler.PushRef(state)) return;
    if (arbiter->mWorld) arbiter->mWorld->HoldArbiter();
    state.Push(phase);
    state.Push(static_cast<RUDOLuaObject*>(this));
    state.Push(static_cast<RUDOLuaObject*>(other));
    state.Push(static_cast<RUDOLuaObject*>(arbiter));
    state.DebugCall(4, 0);
}

namespace {

bool NeedFixtureBox2D(RUDOBox2DFixture& self, RUDOLuaCall& call) {
    if (self.mFixture) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_FIXTURE);
    return false;
}

}  // namespace

/// local world = RUDOBox2DWorld.new()
/// local body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 10)
/// local fixture = body:addCircle(0, 0, 1)   -- radius 1, world units
/// fixture:setDensity(1)
/// body:resetMassData()                      -- the body's mass follows the density
/// fixture:setCollisionHandler(function(phase, fixture, other, arbiter)
/// end, RUDOBox2DArbiter.BEGIN)              -- called when it starts touching another
RUDO_LUA_FACE(RUDOBox2DFixture) {
    using F = RUDOBox2DFixture;
    face.Methods({
        /// () -> nothing
        /// Removes the fixture from its body (waits until the step ends when called from a handler); the object stays,
        /// detached.
        {"destroy", "U",
         [](F& self, RUDOLuaCall& call) {
             if (self.mWorld) self.mWorld->ScheduleDestruction(&self);
         }},
        /// () -> body: RUDOBox2DBody
        /// The body the fixture belongs to; nothing once the fixture is destroyed.
        {"getBody", "U",
         [](F& self, RUDOLuaCall& call) {
             if (!self.mFixture) return;
             if (RUDOBox2DBody* body = RUDOBox2DBody::FromB2(self.mFixture->GetBody()))
                 call.Return(static_cast<RUDOLuaObject*>(body));
         }},
        /// () -> category: number, mask: number, group: number
        /// The collision filter (see setFilter); nothing once the fixture is destroyed.
        {"getFilter", "U",
         [](F& self, RUDOLuaCall& call) {
             if (!self.mFixture) return;
             const b2Filter& filter = self.mFixture->GetFilterData();
             call.Return(static_cast<unsigned>(filter.categoryBits), static_cast<unsigned>(filter.maskBits),
                         static_cast<int>(filter.groupIndex));
         }},
        /// () -> sensor: boolean
        /// Whether the fixture is a sensor (reports contacts, pushes nothing).
        {"isSensor", "U",
         [](F& self, RUDOLuaCall& call) {
             if (NeedFixtureBox2D(self, call)) call.Return(self.mFixture->IsSensor());
         }},
        /// (handler: function = nil, phases: number = RUDOBox2DArbiter.ALL, categories: number = all) -> nothing
        /// Calls handler(phase, thisFixture, otherFixture, arbiter) on contacts of this fixture, for the phases in the
        /// mask (RUDOBox2DArbiter.BEGIN, END, PRE_SOLVE, POST_SOLVE added) and other fixtures whose category bits share
        /// one with the categories mask. A value that is not a function removes the handler. The world is stepping
        /// during the call: make and move bodies after it.
        {"setCollisionHandler", "UF**",
         [](F& self, RUDOLuaCall& call) {
             if (call.IsType(2, LUA_TFUNCTION)) self.mCollisionHandler.SetRef(&self, call, 2);
             else self.mCollisionHandler.Clear();
             call.Skip();
             self.mCollisionPhaseMask = call.Next(15u);
             self.mCollisionCategoryMask = call.Next(0xFFFFFFFFu);
         }},
        /// (density: number [mass per world unit squared] = 0) -> nothing
        /// Sets the fixture's density; call the body's resetMassData afterwards for the mass to follow. A negative
        /// value is refused with a logged error.
        {"setDensity", "UN",
         [](F& self, RUDOLuaCall& call) {
             if (NeedFixtureBox2D(self, call))
                 RUDOBox2DReport(call, self.SetDensity(call.Next(0.0f)), "setDensity");
         }},
        /// (category: number = 1, mask: number = 0xFFFF, group: number = current) -> nothing
        /// Chooses what the fixture collides with: its own category bits, the categories it collides with (mask), and a
        /// group (fixtures of one positive group always collide, of one negative group never). Bits above the 16th are
        /// dropped.
        {"setFilter", "UN**",
         [](F& self, RUDOLuaCall& call) {
             if (!NeedFixtureBox2D(self, call)) return;
             uint32_t category = call.Next(1u), mask = call.Next(0xFFFFu);
             int32_t group = call.Next(self.GetGroupIndex());
             self.SetFilter(category, mask, group);
         }},
        /// (friction: number = 0) -> nothing
        /// How much the fixture grips what it slides on (0 ice, 1 rough; the default of a new fixture is 0.2).
        {"setFriction", "UN",
         [](F& self, RUDOLuaCall& call) {
             if (NeedFixtureBox2D(self, call)) self.mFixture->SetFriction(call.Next(0.0f));
         }},
        /// (restitution: number = 0) -> nothing
        /// How much the fixture bounces (0 none, 1 keeps all its speed).
        {"setRestitution", "UN",
         [](F& self, RUDOLuaCall& call) {
             if (NeedFixtureBox2D(self, call)) self.mFixture->SetRestitution(call.Next(0.0f));
         }},
        /// (sensor: boolean = true) -> nothing
        /// Makes the fixture a sensor, which reports contacts to its handler but pushes nothing (trigger zones), or
        /// solid again. Refused while the world is stepping.
        {"setSensor", "U*",
         [](F& self, RUDOLuaCall& call) {
             if (!NeedFixtureBox2D(self, call)) return;
             bool sensor = call.Next(true);
             RUDOBox2DReport(call, self.SetSensor(sensor), "setSensor");
         }},
    });
}
