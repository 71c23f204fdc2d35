// Script face of the physics world: settings, bodies, the forced step, and
// the box query and ray casts with their Box2D callbacks.
//
// Sections: query and ray-cast callbacks; the face.
#include <cmath>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DReportFace.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// ---------------------------------------------------------------------------
// Query and ray-cast callbacks

// "queryAABB": the function at stack index 6 gets each reported fixture.
class RUDOBox2DAABBQuery : public b2QueryCallback {
public:
    explicit RUDOBox2DAABBQuery(RUDOLuaState& state) : mState(state) {}
    bool ReportFixture(b2Fixture* b) override {
        RUDOBox2DFixture* fixture = RUDOBox2DFixture::FromB2(b);
        if (!fixture) return true;
        lua_State* L = mState;
        lua_pushvalue(L, 6);
        mState.Push(static_cast<RUDOLuaObject*>(fixture));
        mState.DebugCall(1, 1);
        bool more = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return more;
    }
    RUDOLuaState& mState;
};

constexpr uint32_t kRayNoFilter = 0xffffff;

// The nearest fixture that passes the category and mask filters
// (0xffffff: no filter).
class RUDOBox2DRayCastCallback : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!Passes(fixture)) return -1.0f;
        Record(fixture, point, normal);
        return fraction;
    }
    bool Passes(b2Fixture* fixture) const {
        const b2Filter& filter = fixture->GetFilterData();
        if (mCategory != kRayNoFilter && !(mCategory & filter.categoryBits)) return false;
        if (mMask != kRayNoFilter && !(mMask & filter.maskBits)) return false;
        return true;
    }
    bool PassesStrict(b2Fixture* fixture) const {
        const b2Filter& filter = fixture->GetFilterData();
        return (mCategory & filter.categoryBits) && (mMask & filter.maskBits);
    }
    void Record(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal) {
        mFixture = fixture;
        mPoint = point;
        mNormal = normal;
    }
    // Calls the function at index 6 with (fixture, x, y, nx, ny, fraction);
    // true when it accepts (an error counts as accepting).
    static bool AskLua(RUDOLuaState& state, float u, b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                       float fraction) {
        lua_State* L = state;
        lua_pushvalue(L, 6);
        if (RUDOBox2DFixture* wrapper = RUDOBox2DFixture::FromB2(fixture))
            state.Push(static_cast<RUDOLuaObject*>(wrapper));
        else lua_pushnil(L);
        state.Push(point.x / u);
        state.Push(point.y / u);
        state.Push(normal.x);
        state.Push(normal.y);
        state.Push(fraction);
        state.DebugCall(6, 1);
        bool accept = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return accept;
    }

    b2Fixture* mFixture = nullptr;
    b2Vec2 mPoint{0, 0};
    b2Vec2 mNormal{0, 0};
    uint32_t mCategory = kRayNoFilter;
    uint32_t mMask = kRayNoFilter;
};

// "getRayCast" with a function: the first fixture it accepts ends the cast.
class RUDOBox2DRayCastCallbackWithLuaCallback : public RUDOBox2DRayCastCallback {
public:
    RUDOBox2DRayCastCallbackWithLuaCallback(float u, RUDOLuaState& state) : mUnitsToMeters(u), mState(state) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!Passes(fixture)) return -1.0f;
        if (!AskLua(mState, mUnitsToMeters, fixture, point, normal, fraction)) return -1.0f;
        Record(fixture, point, normal);
        return 0.0f;
    }
    float mUnitsToMeters;
    RUDOLuaState& mState;
};

// The three modes with a function: nearest (0), all (1), any (2).
class RUDOBox2DRayCastLuaTypedCallback : public RUDOBox2DRayCastCallback {
public:
    explicit RUDOBox2DRayCastLuaTypedCallback(int32_t mode) : mMode(mode) {}
    int32_t mMode;
};

class RUDOBox2DRayCastLuaTypedCallbackWithLuaCallback : public RUDOBox2DRayCastLuaTypedCallback {
public:
    RUDOBox2DRayCastLuaTypedCallbackWithLuaCallback(int32_t mode, RUDOLuaState& state, float u)
        : RUDOBox2DRayCastLuaTypedCallback(mode), mState(state), mUnitsToMeters(u) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!PassesStrict(fixture)) return -1.0f;
        if (!AskLua(mState, mUnitsToMeters, fixture, point, normal, fraction)) return -1.0f;
        Record(fixture, point, normal);
        switch (mMode) {
            case 0: return fraction;
            case 1: return 1.0f;
            default: return 0.0f;
        }
    }
    RUDOLuaState& mState;
    float mUnitsToMeters;
};

// The four ray-cast methods; mode -1 for "getRayCast".
void RayCastBox2D(RUDOBox2DWorld& self, RUDOLuaCall& call, int32_t mode) {
    float u = self.GetUnitsToMeters();
    float x1 = call.Next(0.0f), y1 = call.Next(0.0f), x2 = call.Next(0.0f), y2 = call.Next(0.0f);
    b2Vec2 p1(x1 * u, y1 * u), p2(x2 * u, y2 * u);
    uint32_t category = call.IsType(7, LUA_TNUMBER) ? call.GetValue<unsigned int>(7, kRayNoFilter) : kRayNoFilter;
    uint32_t mask = call.IsType(8, LUA_TNUMBER) ? call.GetValue<unsigned int>(8, kRayNoFilter) : kRayNoFilter;
    // Box2D asserts a ray of non-zero, finite length.
    float lengthSquared = (p2 - p1).LengthSquared();
    if (!RUDOBox2DFinite(p1.x, p1.y, p2.x, p2.y, lengthSquared) || lengthSquared <= 0.0f) {
        call.Return(false);
        return;
    }
    bool withLua = call.IsType(6, LUA_TFUNCTION);
    RUDOBox2DRayCastCallback plain;
    RUDOBox2DRayCastCallbackWithLuaCallback lua(u, call);
    RUDOBox2DRayCastLuaTypedCallbackWithLuaCallback typed(mode < 0 ? 0 : mode, call, u);
    RUDOBox2DRayCastCallback* callback = &plain;
    if (withLua) {
        callback = mode < 0 ? static_cast<RUDOBox2DRayCastCallback*>(&lua) : &typed;
        call.SetTop(6);
    }
    callback->mCategory = category;
    callback->mMask = mask;
    self.BeginBusy();
    self.GetB2World()->RayCast(callback, p1, p2);
    self.EndBusy();
    if (!callback->mFixture) {
        call.Return(false);
        return;
    }
    call.Return(true);
    if (RUDOBox2DFixture* fixture = RUDOBox2DFixture::FromB2(callback->mFixture))
        call.Return(static_cast<RUDOLuaObject*>(fixture));
    else call.ReturnNil();
    call.Return(callback->mPoint.x / u, callback->mPoint.y / u, callback->mNormal.x, callback->mNormal.y);
}

bool CheckUnlockedBox2D(RUDOBox2DWorld& self, RUDOLuaCall& call) {
    if (!self.IsLocked()) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_LOCK_MESSAGE);
    return false;
}

}  // namespace

// The joint factories' rows (RUDOBox2DWorldJointsLua.cpp).
void RUDOBox2DAddJointFactories(RUDOLuaFaceOf<RUDOBox2DWorld>& face);

// ---------------------------------------------------------------------------
// The face

/// local world = RUDOBox2DWorld.new()
/// world:setGravity(0, -10)
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local box = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 5)
/// world:start()   -- steps with the simulation from now on
RUDO_LUA_FACE(RUDOBox2DWorld) {
    using W = RUDOBox2DWorld;
    face.Constants({
        /// Debug-draw flag: outlines of the fixtures.
        {"DEBUG_DRAW_SHAPES", W::DEBUG_DRAW_SHAPES},
        /// Debug-draw flag: the joints.
        {"DEBUG_DRAW_JOINTS", W::DEBUG_DRAW_JOINTS},
        /// Debug-draw flag: the fixtures' bounding boxes.
        {"DEBUG_DRAW_BOUNDS", W::DEBUG_DRAW_BOUNDS},
        /// Debug-draw flag: the broad-phase pairs (fixtures whose boxes overlap).
        {"DEBUG_DRAW_PAIRS", W::DEBUG_DRAW_PAIRS},
        /// Debug-draw flag: each body's centre of mass and axes.
        {"DEBUG_DRAW_CENTERS", W::DEBUG_DRAW_CENTERS},
        /// Debug-draw flags used when debug drawing is switched on: shapes, joints and centres.
        {"DEBUG_DRAW_DEFAULT", W::DEBUG_DRAW_DEFAULT},
    });
    face.Methods({
        /// (type: number = STATIC, x: number [world units] = 0, y: number = 0) -> body: RUDOBox2DBody
        /// Makes a body of that type (RUDOBox2DBody.STATIC, KINEMATIC or DYNAMIC) at (x, y); give it shapes with its
        /// add* methods. Refused with a logged error while the world is stepping (in a collision handler) or for
        /// another type.
        {"addBody", "UN**",
         [](W& self, RUDOLuaCall& call) {
             uint32_t type = call.Next(0u);
             float x = call.Next(0.0f), y = call.Next(0.0f);
             if (RUDOBox2DReport(call, self.CheckNewBody(type, x, y), "addBody"))
                 call.Return(static_cast<RUDOLuaObject*>(self.AddBody(type, x, y)));
         }},
        /// (seconds: number = 0) -> nothing
        /// Steps the world once by this time whether or not it was started. Trap: the step counts whole seconds (a
        /// fraction is cut off), so forceUpdate(1/60) steps by nothing.
        {"forceUpdate", "U*",
         [](W& self, RUDOLuaCall& call) {
             // The step counts whole seconds: a fraction is cut off.
             uint32_t step = call.Next(0u);
             if (!CheckUnlockedBox2D(self, call)) return;
             self.OnUpdate(static_cast<double>(step));
         }},
        /// () -> degreesPerSecond: number
        /// Below this turning speed a body may fall asleep.
        {"getAngularSleepTolerance", "U",
         [](W& self, RUDOLuaCall& call) { call.Return(self.mAngularSleepTolerance * RUDO_BOX2D_R2D); }},
        /// () -> clear: boolean
        /// Whether forces applied to bodies are cleared after each step (true by default).
        {"getAutoClearForces", "U", [](W& self, RUDOLuaCall& call) { call.Return(self.mWorld->GetAutoClearForces()); }},
        /// () -> gx: number [world units per second squared], gy: number
        /// The world's gravity (none, (0, 0), until setGravity).
        {"getGravity", "U",
         [](W& self, RUDOLuaCall& call) {
             b2Vec2 g = self.mWorld->GetGravity();
             float u = self.GetUnitsToMeters();
             call.Return(g.x / u, g.y / u);
         }},
        /// () -> speed: number [world units per second]
        /// Below this speed a body may fall asleep.
        {"getLinearSleepTolerance", "U",
         [](W& self, RUDOLuaCall& call) { call.Return(self.mLinearSleepTolerance / self.GetUnitsToMeters()); }},
        /// (x1: number [world units], y1: number, x2: number, y2: number, filter: function = nil, category: number = none, mask: number = none) -> hit: boolean, fixture, x, y: number [world units], nx, ny: number
        /// Casts a ray from (x1, y1) to (x2, y2): false, or true with the nearest fixture hit, the hit point and the
        /// surface normal. With filter(fixture, x, y, nx, ny, fraction) the first fixture it returns true for ends the
        /// cast, whichever is nearer; category and mask bits skip fixtures whose bits share none. A zero-length ray
        /// gives false.
        {"getRayCast", "U****", [](W& self, RUDOLuaCall& call) { RayCastBox2D(self, call, -1); }},
        /// (x1: number [world units], y1: number, x2: number, y2: number, filter: function = nil, category: number = none, mask: number = none) -> hit: boolean, fixture, x, y: number [world units], nx, ny: number
        /// As getRayCast, but with a filter every fixture on the ray is offered to it and the hit returned is the last
        /// one it accepted (in no particular order); fixtures whose category or mask bits are 0 are skipped. Without a
        /// filter it gives the nearest hit.
        {"getRayCastAll", "U****", [](W& self, RUDOLuaCall& call) { RayCastBox2D(self, call, 1); }},
        /// (x1: number [world units], y1: number, x2: number, y2: number, filter: function = nil, category: number = none, mask: number = none) -> hit: boolean, fixture, x, y: number [world units], nx, ny: number
        /// As getRayCast, but with a filter the first fixture it accepts ends the cast (a quick "is anything in the
        /// way" test); fixtures whose category or mask bits are 0 are skipped. Without a filter it gives the nearest
        /// hit.
        {"getRayCastAny", "U****", [](W& self, RUDOLuaCall& call) { RayCastBox2D(self, call, 2); }},
        /// (x1: number [world units], y1: number, x2: number, y2: number, filter: function = nil, category: number = none, mask: number = none) -> hit: boolean, fixture, x, y: number [world units], nx, ny: number
        /// As getRayCast, but with a filter the nearest fixture it accepts is returned; fixtures whose category or mask
        /// bits are 0 are skipped. Without a filter it gives the nearest hit.
        {"getRayCastNearest", "U****", [](W& self, RUDOLuaCall& call) { RayCastBox2D(self, call, 0); }},
        /// () -> seconds: number
        /// How long a body must stay slow before it falls asleep.
        {"getTimeToSleep", "U", [](W& self, RUDOLuaCall& call) { call.Return(self.mTimeToSleep); }},
        /// (x1: number [world units], y1: number, x2: number, y2: number, callback: function) -> nothing
        /// Calls callback(fixture) for each fixture whose bounding box overlaps the box from lower-left (x1, y1) to
        /// upper-right (x2, y2); return true from it to go on, anything else ends the query. The corners are not
        /// reordered: a box given upside down finds nothing.
        {"queryAABB", "UNNNNF",
         [](W& self, RUDOLuaCall& call) {
             float x1 = call.Next(0.0f), y1 = call.Next(0.0f), x2 = call.Next(0.0f), y2 = call.Next(0.0f);
             if (!call.IsType(6, LUA_TFUNCTION)) return;
             RUDOBox2DAABBQuery query(call);
             self.QueryAABB(x1, y1, x2, y2, query);
         }},
        /// (degreesPerSecond: number = 0) -> nothing
        /// Sets the turning speed below which a body may fall asleep.
        {"setAngularSleepTolerance", "U*",
         [](W& self, RUDOLuaCall& call) { self.mAngularSleepTolerance = call.Next(0.0f) * RUDO_BOX2D_D2R; }},
        /// (clear: boolean = true) -> nothing
        /// Whether forces applied to bodies are cleared after each step; false keeps them acting until cleared.
        {"setAutoClearForces", "U*",
         [](W& self, RUDOLuaCall& call) { self.mWorld->SetAutoClearForces(call.Next(true)); }},
        /// (enabled: boolean = false) -> nothing
        /// Switches the world's debug drawing on (with DEBUG_DRAW_DEFAULT) or off. It is on when a world is made
        /// (flags DEBUG_DRAW_DEFAULT); the picture shows only when the world itself is in the render table, where it
        /// draws in world units over the frame, so a game that puts the world there for its own drawing calls
        /// setDebugDrawEnabled(false).
        {"setDebugDrawEnabled", "U*",
         [](W& self, RUDOLuaCall& call) {
             self.mDebugDrawFlags = call.Next(false) ? static_cast<uint32_t>(W::DEBUG_DRAW_DEFAULT) : 0u;
         }},
        /// (flags: number = DEBUG_DRAW_DEFAULT) -> nothing
        /// Chooses what the debug drawing shows: DEBUG_DRAW_* flags added together (0 draws nothing).
        {"setDebugDrawFlags", "U*",
         [](W& self, RUDOLuaCall& call) {
             self.mDebugDrawFlags = call.Next(static_cast<unsigned>(W::DEBUG_DRAW_DEFAULT));
         }},
        /// (gx: number [world units per second squared] = 0, gy: number = 0) -> nothing
        /// Sets the world's gravity; a new world has none, so a falling game calls e.g. setGravity(0, -10). Set the
        /// units-to-meters factor first: the value is converted with the factor in force.
        {"setGravity", "U**",
         [](W& self, RUDOLuaCall& call) {
             float gx = call.Next(0.0f), gy = call.Next(0.0f);
             float u = self.GetUnitsToMeters();
             if (!RUDOBox2DFinite(gx * u, gy * u)) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, "setGravity");
                 return;
             }
             self.SetGravity(gx, gy);
         }},
        /// (velocityIterations: number = current, positionIterations: number = current) -> nothing
        /// How many solver passes each step makes (10 and 10 at first): more is steadier stacking and stiffer joints,
        /// at more cost.
        {"setIterations", "U**",
         [](W& self, RUDOLuaCall& call) {
             self.mVelocityIterations = call.Next(self.mVelocityIterations);
             self.mPositionIterations = call.Next(self.mPositionIterations);
         }},
        /// (speed: number [world units per second] = 0) -> nothing
        /// Sets the speed below which a body may fall asleep.
        {"setLinearSleepTolerance", "U*",
         [](W& self, RUDOLuaCall& call) { self.mLinearSleepTolerance = call.Next(0.0f) * self.GetUnitsToMeters(); }},
        /// (seconds: number = 0) -> nothing
        /// Sets how long a body must stay slow before it falls asleep.
        {"setTimeToSleep", "U*", [](W& self, RUDOLuaCall& call) { self.mTimeToSleep = call.Next(0.0f); }},
        /// (metersPerUnit: number = 1) -> nothing
        /// How many meters one world unit is (0.1 makes 10 units a meter, so a 32-unit sprite is a 3.2 m box); every
        /// length, position and speed then crosses in world units. Set it before making bodies: what is already in the
        /// world is not rescaled. A value not above 0 is refused.
        {"setUnitsToMeters", "U*",
         [](W& self, RUDOLuaCall& call) {
             // Every length is divided by the factor on its way back.
             float u = call.Next(1.0f);
             if (!(u > 0.0f) || !RUDOBox2DFinite(u, 1.0f / u)) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, "setUnitsToMeters");
                 return;
             }
             self.SetUnitsToMeters(u);
         }},
    });
    RUDOBox2DAddJointFactories(face);
}
