// Script face of the physics body: shapes, forces and impulses, velocities,
// mass data, flags, the transform and the body type.
//
// Sections: shape input checks; the face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// ---------------------------------------------------------------------------
// Shape input checks: Box2D asserts on shapes it cannot use, which would end
// the process; these refuse them first.

// Reads numbers x1, y1, x2, y2 ... of the table at `index` (iteration order,
// a value that is not a number as 0) into at most `max` vertices, scaled.
int ReadVerticesBox2D(RUDOLuaCall& call, int index, std::vector<b2Vec2>& out, int max, float scale) {
    lua_State* L = call;
    out.clear();
    if (!lua_istable(L, index)) return 0;
    float x = 0.0f;
    bool haveX = false;
    lua_pushnil(L);
    while (static_cast<int>(out.size()) < max && lua_next(L, index) != 0) {
        float v = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) * scale : 0.0f;
        lua_pop(L, 1);
        if (!haveX) {
            x = v;
            haveX = true;
        } else {
            out.push_back(b2Vec2(x, v));
            haveX = false;
        }
    }
    if (static_cast<int>(out.size()) >= max) lua_pop(L, 1);  // the key left by the early stop
    return static_cast<int>(out.size());
}

bool AllFiniteBox2D(const std::vector<b2Vec2>& points) {
    for (const b2Vec2& p : points)
        if (!RUDOBox2DFinite(p.x, p.y)) return false;
    return true;
}

float Cross3Box2D(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether Box2D can make a polygon of the points: after welding points
// closer than half the linear slop, a hull of at least three vertices and
// an area Box2D accepts.
bool PolygonUsableBox2D(const std::vector<b2Vec2>& points) {
    if (!AllFiniteBox2D(points)) return false;
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> unique;
    for (const b2Vec2& p : points) {
        bool near = false;
        for (const b2Vec2& q : unique)
            if (b2DistanceSquared(p, q) < weld * weld) near = true;
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return false;
    std::sort(unique.begin(), unique.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * unique.size());
    size_t k = 0;
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && Cross3Box2D(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f) --k;
        hull[k++] = unique[i];
    }
    for (size_t i = unique.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross3Box2D(hull[k - 2], hull[k - 1], unique[i - 1]) <= 0.0f) --k;
        hull[k++] = unique[i - 1];
    }
    size_t count = k - 1;
    if (count < 3) return false;
    float area = 0.0f;
    for (size_t i = 1; i + 1 < count; ++i) area += 0.5f * Cross3Box2D(hull[0], hull[i], hull[i + 1]);
    return area > 4.0f * b2_epsilon;
}

// Consecutive chain vertices must lie farther apart than the linear slop.
bool ChainUsableBox2D(const std::vector<b2Vec2>& points, bool loop) {
    if (!AllFiniteBox2D(points)) return false;
    for (size_t i = 1; i < points.size(); ++i)
        if (b2DistanceSquared(points[i - 1], points[i]) <= b2_linearSlop * b2_linearSlop) return false;
    if (loop && b2DistanceSquared(points.back(), points.front()) <= b2_linearSlop * b2_linearSlop) return false;
    return true;
}

// Box2D computes the mass of every fixture with density; a polygon without
// area makes it assert.
bool MassComputableBox2D(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() == 0.0f || f->GetType() != b2Shape::e_polygon) continue;
        const b2PolygonShape* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        float area = 0.0f;
        for (int32 i = 1; i + 1 < poly->m_count; ++i)
            area += 0.5f * b2Cross(poly->m_vertices[i] - poly->m_vertices[0], poly->m_vertices[i + 1] - poly->m_vertices[0]);
        if (!(area > b2_epsilon)) return false;
    }
    return true;
}

bool NeedBodyBox2D(RUDOBox2DBody& self, RUDOLuaCall& call) {
    if (self.mBody) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_BODY);
    return false;
}

bool UnlockedBox2D(RUDOBox2DBody& self, RUDOLuaCall& call) {
    if (!self.mWorld || !self.mWorld->IsLocked()) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_LOCK_MESSAGE);
    return false;
}

bool FiniteArgsBox2D(RUDOLuaCall& call, const char* what, bool finite) {
    if (finite) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, what);
    return false;
}

void ReturnFixtureBox2D(RUDOLuaCall& call, RUDOBox2DFixture* fixture) { call.Return(static_cast<RUDOLuaObject*>(fixture)); }

// Runs `change` as a busy section of the body's world: Box2D reports the
// end of every contact it destroys from inside the change, while it walks
// the body's contact list, so what a handler destroys there must wait
// until the walk is over. The change may leave the body destroyed.
template <class F>
void WhileBusyBox2D(RUDOBox2DBody& self, F&& change) {
    RUDOBox2DWorld* world = self.mWorld;
    if (world) world->BeginBusy();
    change();
    if (world) world->EndBusy();
}

}  // namespace

// ---------------------------------------------------------------------------
// The face

using RUDOBox2DBodyT = RUDOBox2DBody;

#define RUDO_BOX2D_BODY_METHOD(...) \
    [](RUDOBox2DBodyT& self, RUDOLuaCall& call) { \
        if (!NeedBodyBox2D(self, call)) return;   \
        b2Body* b = self.mBody;                   \
        float u = self.GetUnitsToMeters();        \
        (void)b;                                  \
        (void)u;                                  \
        __VA_ARGS__                               \
    }

RUDO_LUA_FACE(RUDOBox2DBody) {
    using B = RUDOBox2DBody;
    face.Constants({{"DYNAMIC", B::DYNAMIC}, {"KINEMATIC", B::KINEMATIC}, {"STATIC", B::STATIC}});
    face.Methods({
        {"addChain", "U", RUDO_BOX2D_BODY_METHOD({
             int n = static_cast<int>(call.GetLength(2));
             if (n < 4 || n % 2 != 0) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_VERTEX_COUNT, n);
                 return;
             }
             std::vector<b2Vec2> points;
             if (ReadVerticesBox2D(call, 2, points, n / 2, u) == 0) return;
             bool loop = call.GetValue<bool>(3, false);
             if (loop && points.size() < 3) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_VERTEX_COUNT, n);
                 return;
             }
             if (!FiniteArgsBox2D(call, "addChain", ChainUsableBox2D(points, loop))) return;
             b2ChainShape chain;
             int32 count = static_cast<int32>(points.size());
             if (loop) {
                 chain.CreateLoop(points.data(), count);
             } else {
                 // The ghost vertices continue the end edges straight on.
                 b2Vec2 prev = points[0] + (points[0] - points[1]);
                 b2Vec2 next = points[count - 1] + (points[count - 1] - points[count - 2]);
                 chain.CreateChain(points.data(), count, prev, next);
             }
             ReturnFixtureBox2D(call, self.AddFixture(chain));
         })},
        {"addCircle", "UNNN", RUDO_BOX2D_BODY_METHOD({
             float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(1.0f);
             b2CircleShape circle;
             circle.m_p.Set(x * u, y * u);
             circle.m_radius = r * u;
             if (!FiniteArgsBox2D(call, "addCircle",
                                  RUDOBox2DFinite(circle.m_p.x, circle.m_p.y, circle.m_radius) && circle.m_radius >= 0.0f))
                 return;
             ReturnFixtureBox2D(call, self.AddFixture(circle));
         })},
        {"addEdges", "U", RUDO_BOX2D_BODY_METHOD({
             int m = static_cast<int>(call.GetLength(2)) / 2;
             if (m == 0) return;
             std::vector<b2Vec2> points;
             int read = ReadVerticesBox2D(call, 2, points, m, u);
             if (read == 0) return;
             if (!FiniteArgsBox2D(call, "addEdges", AllFiniteBox2D(points))) return;
             lua_State* L = call;
             lua_createtable(L, read / 2, 0);
             int table = lua_gettop(L);
             for (int k = 1; 2 * k <= read; ++k) {
                 b2EdgeShape edge;
                 edge.SetTwoSided(points[2 * k - 2], points[2 * k - 1]);
                 call.Push(static_cast<RUDOLuaObject*>(self.AddFixture(edge)));
                 lua_rawseti(L, table, k);
             }
             call.Returned(1);
         })},
        {"addPolygon", "U", RUDO_BOX2D_BODY_METHOD({
             std::vector<b2Vec2> points;
             int read = ReadVerticesBox2D(call, 2, points, b2_maxPolygonVertices, u);
             if (read < 3 || read > b2_maxPolygonVertices) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_VERTEX_COUNT, read);
                 return;
             }
             if (!FiniteArgsBox2D(call, "addPolygon", PolygonUsableBox2D(points))) return;
             b2PolygonShape poly;
             poly.Set(points.data(), read);
             ReturnFixtureBox2D(call, self.AddFixture(poly));
         })},
        {"addRect", "UNNNN", RUDO_BOX2D_BODY_METHOD({
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             // Degrees, like every other angle of the class.
             float angle = call.Next(0.0f) * RUDO_BOX2D_D2R;
             if (x0 > x1) std::swap(x0, x1);
             if (y0 > y1) std::swap(y0, y1);
             float hx = std::fabs(x1 - x0) * 0.5f * u, hy = std::fabs(y1 - y0) * 0.5f * u;
             b2Vec2 centre(x0 * u + hx, y0 * u + hy);
             if (!FiniteArgsBox2D(call, "addRect", RUDOBox2DFinite(hx, hy, centre.x, centre.y, angle))) return;
             b2PolygonShape box;
             box.SetAsBox(hx, hy, centre, angle);
             ReturnFixtureBox2D(call, self.AddFixture(box));
         })},
        {"applyAngularImpulse", "UN", RUDO_BOX2D_BODY_METHOD({
             // An angular impulse carries length squared, like a torque.
             float impulse = call.Next(0.0f) * u * u;
             bool wake = call.Next(true);
             if (!FiniteArgsBox2D(call, "applyAngularImpulse", RUDOBox2DFinite(impulse))) return;
             b->ApplyAngularImpulse(impulse, wake);
         })},
        {"applyForce", "UNN", RUDO_BOX2D_BODY_METHOD({
             float fx = call.Next(0.0f), fy = call.Next(0.0f), px = call.Next(0.0f), py = call.Next(0.0f);
             bool wake = call.Next(true);
             b2Vec2 f(fx * u, fy * u), p(px * u, py * u);
             if (!FiniteArgsBox2D(call, "applyForce", RUDOBox2DFinite(f.x, f.y, p.x, p.y))) return;
             b->ApplyForce(f, p, wake);
         })},
        {"applyLinearImpulse", "UNN", RUDO_BOX2D_BODY_METHOD({
             float ix = call.Next(0.0f), iy = call.Next(0.0f), px = call.Next(0.0f), py = call.Next(0.0f);
             bool wake = call.Next(true);
             b2Vec2 i(ix * u, iy * u), p(px * u, py * u);
             if (!FiniteArgsBox2D(call, "applyLinearImpulse", RUDOBox2DFinite(i.x, i.y, p.x, p.y))) return;
             b->ApplyLinearImpulse(i, p, wake);
         })},
        {"applyTorque", "U", RUDO_BOX2D_BODY_METHOD({
             float torque = call.Next(0.0f) * u * u;
             bool wake = call.Next(true);
             if (!FiniteArgsBox2D(call, "applyTorque", RUDOBox2DFinite(torque))) return;
             b->ApplyTorque(torque, wake);
         })},
        {"destroy", "U", RUDO_BOX2D_BODY_METHOD({
             if (self.mWorld) self.mWorld->ScheduleDestruction(&self);
         })},
        {"getAngle", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->GetAngle() * RUDO_BOX2D_R2D); })},
        {"getAngularVelocity", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->GetAngularVelocity() * RUDO_BOX2D_R2D); })},
        {"getContactList", "U", RUDO_BOX2D_BODY_METHOD({
             bool touchingOnly = call.Next(false);
             for (b2ContactEdge* edge = b->GetContactList(); edge; edge = edge->next) {
                 if (touchingOnly && !edge->contact->IsTouching()) continue;
                 if (RUDOBox2DBody* other = RUDOBox2DBody::FromB2(edge->other)) {
                     lua_checkstack(call, 2);
                     call.Return(static_cast<RUDOLuaObject*>(other));
                 }
             }
         })},
        {"getGravityScale", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->GetGravityScale()); })},
        {"getInertia", "U", RUDO_BOX2D_BODY_METHOD({
             // About the body origin; inertia carries length squared.
             call.Return(b->GetInertia() / (u * u));
         })},
        {"getLinearVelocity", "U", RUDO_BOX2D_BODY_METHOD({
             b2Vec2 v = b->GetLinearVelocity();
             call.Return(v.x / u, v.y / u);
         })},
        {"getLocalCenter", "U", RUDO_BOX2D_BODY_METHOD({
             b2Vec2 c = b->GetLocalCenter();
             call.Return(c.x / u, c.y / u);
         })},
        {"getMass", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->GetMass()); })},
        {"getPosition", "U", RUDO_BOX2D_BODY_METHOD({
             b2Vec2 p = b->GetPosition();
             call.Return(p.x / u, p.y / u);
         })},
        {"getWorldCenter", "U", RUDO_BOX2D_BODY_METHOD({
             b2Vec2 c = b->GetWorldCenter();
             call.Return(c.x / u, c.y / u);
         })},
        {"isActive", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->IsEnabled()); })},
        {"isAwake", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->IsAwake()); })},
        {"isBullet", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->IsBullet()); })},
        {"isFixedRotation", "U", RUDO_BOX2D_BODY_METHOD({ call.Return(b->IsFixedRotation()); })},
        {"resetMassData", "U", RUDO_BOX2D_BODY_METHOD({
             if (!UnlockedBox2D(self, call)) return;
             if (!FiniteArgsBox2D(call, "resetMassData", MassComputableBox2D(b))) return;
             b->ResetMassData();
         })},
        {"setActive", "U", RUDO_BOX2D_BODY_METHOD({
             bool active = call.Next(false);
             // Box2D makes or destroys the body's proxies and contacts here.
             if (!UnlockedBox2D(self, call)) return;
             WhileBusyBox2D(self, [&] { b->SetEnabled(active); });
         })},
        {"setAngularDamping", "UN", RUDO_BOX2D_BODY_METHOD({
             float damping = call.Next(0.0f);
             if (!FiniteArgsBox2D(call, "setAngularDamping", RUDOBox2DFinite(damping))) return;
             b->SetAngularDamping(damping);
         })},
        {"setAngularVelocity", "U", RUDO_BOX2D_BODY_METHOD({
             float omega = call.Next(0.0f) * RUDO_BOX2D_D2R;
             if (!FiniteArgsBox2D(call, "setAngularVelocity", RUDOBox2DFinite(omega))) return;
             b->SetAngularVelocity(omega);
         })},
        {"setAwake", "U", RUDO_BOX2D_BODY_METHOD({ b->SetAwake(call.Next(true)); })},
        {"setBullet", "U", RUDO_BOX2D_BODY_METHOD({ b->SetBullet(call.Next(true)); })},
        {"setFixedRotation", "U", RUDO_BOX2D_BODY_METHOD({
             bool fixed = call.Next(true);
             // Box2D recomputes the mass data here.
             if (!UnlockedBox2D(self, call)) return;
             if (!FiniteArgsBox2D(call, "setFixedRotation", MassComputableBox2D(b))) return;
             b->SetFixedRotation(fixed);
         })},
        {"setGravityScale", "UN", RUDO_BOX2D_BODY_METHOD({
             float scale = call.Next(0.0f);
             if (!FiniteArgsBox2D(call, "setGravityScale", RUDOBox2DFinite(scale))) return;
             b->SetGravityScale(scale);
         })},
        {"setLinearDamping", "UN", RUDO_BOX2D_BODY_METHOD({
             float damping = call.Next(0.0f);
             if (!FiniteArgsBox2D(call, "setLinearDamping", RUDOBox2DFinite(damping))) return;
             b->SetLinearDamping(damping);
         })},
        {"setLinearVelocity", "U", RUDO_BOX2D_BODY_METHOD({
             float vx = call.Next(0.0f), vy = call.Next(0.0f);
             b2Vec2 v(vx * u, vy * u);
             if (!FiniteArgsBox2D(call, "setLinearVelocity", RUDOBox2DFinite(v.x, v.y))) return;
             b->SetLinearVelocity(v);
         })},
        {"setMassData", "UN", RUDO_BOX2D_BODY_METHOD({
             if (!UnlockedBox2D(self, call)) return;
             b2MassData data;
             b->GetMassData(&data);
             // Omitted values keep the body's current ones.
             if (call.IsType(2, LUA_TNUMBER)) data.mass = call.GetValue<float>(2, data.mass);
             if (call.IsType(3, LUA_TNUMBER)) data.I = call.GetValue<float>(3, 0.0f) * u * u;
             if (call.IsType(4, LUA_TNUMBER)) data.center.x = call.GetValue<float>(4, 0.0f) * u;
             if (call.IsType(5, LUA_TNUMBER)) data.center.y = call.GetValue<float>(5, 0.0f) * u;
             bool ok = RUDOBox2DFinite(data.mass, data.I, data.center.x, data.center.y);
             // Box2D asserts a positive inertia about the centre of mass.
             float mass = data.mass > 0.0f ? data.mass : 1.0f;
             if (ok && data.I > 0.0f && !b->IsFixedRotation() && b->GetType() == b2_dynamicBody)
                 ok = data.I - mass * b2Dot(data.center, data.center) > 0.0f;
             if (!FiniteArgsBox2D(call, "setMassData", ok)) return;
             b->SetMassData(&data);
         })},
        {"setSleepingAllowed", "U", RUDO_BOX2D_BODY_METHOD({ b->SetSleepingAllowed(call.Next(true)); })},
        {"setTransform", "U", RUDO_BOX2D_BODY_METHOD({
             if (!UnlockedBox2D(self, call)) return;
             float x = call.Next(0.0f), y = call.Next(0.0f), angle = call.Next(0.0f);
             b2Vec2 p(x * u, y * u);
             float radians = angle * RUDO_BOX2D_D2R;
             if (!FiniteArgsBox2D(call, "setTransform", RUDOBox2DFinite(p.x, p.y, radians))) return;
             b->SetTransform(p, radians);
             self.RefreshTransform();
         })},
        {"setType", "UN", RUDO_BOX2D_BODY_METHOD({
             if (!UnlockedBox2D(self, call)) return;
             uint32_t type = call.Next(0u);
             if (!FiniteArgsBox2D(call, "setType", type <= b2_dynamicBody && MassComputableBox2D(b))) return;
             // Box2D destroys the body's contacts here.
             WhileBusyBox2D(self, [&] { b->SetType(static_cast<b2BodyType>(type)); });
             self.RefreshTransform();
         })},
    });
}
